#include "commandline/usage.hpp"

#include <vector>

#include "commandline/optionrules.hpp"

namespace {

// One way of calling a command, as the help shows it: its arguments (null
// for the options of its table) and what it does, in lines that fit the
// help's column.
struct CommandForm {
    const char* command;
    const char* arguments;
    // Ended by a null.
    const char* description[10];
};

// The values that a command takes by position, with their ranges.
struct PositionalHelp {
    const char* command;
    const char* line;
};

const CommandForm menuform = {"", "", {"il menu"}};

const CommandForm forms[] = {
    {"read", "", {"legge i due byte di ingresso, dal byte 0"}},
    {"read", "BYTE", {"legge un byte all'indirizzo BYTE"}},
    {"write", "COUNT FIRST B0 B1", {"scrive COUNT bit dal bit FIRST, valori", "B0 e B1"}},
    {"watch",
     nullptr,
     {"legge i due byte ogni MS millisecondi", "(100), N volte o fino a Ctrl-C; su una",
      "console mostra un pannello dei 16", "ingressi, altrimenti (o con --lines)",
      "scrive una riga a ogni cambiamento;", "--log aggiunge ogni evento in CSV a FILE;",
      "--iolist mostra le sigle dell'elenco I/O"}},
    {"check",
     nullptr,
     {"verifica del cablaggio: gli ingressi di", "LIST (0-15), o dell'elenco I/O di",
      "--iolist nel suo ordine, uno alla volta,", "con un esito per ognuno; Invio passa al",
      "successivo, s salta un ingresso che non", "si raggiunge, r ripete il precedente, q",
      "termina; --report (anche due volte):", "il rapporto CSV, o .html da stampare", nullptr}},
};

// What the program itself takes beside its commands.
const CommandForm ownforms[] = {
    {"COMANDO", "--help", {"l'uso e le opzioni di un comando"}},
    {"--help", "| -h", {"questo testo"}},
    {"--version", "", {"la versione"}},
};

const PositionalHelp positionals[] = {
    {"read", "BYTE    l'indirizzo del byte, intero da -2147483648 a 2147483647"},
    {"write", "COUNT   quanti bit, intero da -2147483648 a 2147483647"},
    {"write", "FIRST   il primo bit, intero da -2147483648 a 2147483647"},
    {"write", "B0 B1   i due byte, interi da -128 a 255 (contano gli 8 bit bassi)"},
    {"write", "        la scrittura deve restare nei 16 bit del modulo"},
};

const char statuses[] =
    "Stato d'uscita: 0 riuscito, 1 software di comunicazione non residente, 2 riga\n"
    "di comando errata o scrittura oltre i 16 bit, 3 il modulo ha risposto con uno\n"
    "status diverso da 0, 4 uscita, log o rapporto non scrivibile, 5 check con un\n"
    "guasto o ingressi non provati,\n";

// Where the help's descriptions begin, and those of a command's options.
constexpr size_t descriptioncolumn = 37;
constexpr size_t optioncolumn = 18;

// "[--interval MS] [--count N] [--lines]"
std::string optionsynopsis(const std::string& command)
{
    std::string options;
    for (const OptionEntry& entry : optionsof(command)) {
        options += std::string(options.empty() ? "" : " ") + "[" + entry.name;
        if (entry.value != nullptr) {
            options += std::string(" ") + entry.value;
        }
        options += "]";
    }
    return options;
}

std::string synopsis(const CommandForm& form)
{
    const std::string arguments =
        form.arguments == nullptr ? optionsynopsis(form.command) : form.arguments;
    return arguments.empty() ? form.command : std::string(form.command) + " " + arguments;
}

// A line of the help: what is called, then its description in the column.
std::string helpentry(const std::string& call, const char* const* description)
{
    std::string text = "  rioconsole " + call;
    const std::string indent(descriptioncolumn, ' ');
    for (size_t index = 0; description[index] != nullptr; ++index) {
        if (index == 0 && text.size() < descriptioncolumn) {
            text += std::string(descriptioncolumn - text.size(), ' ');
        } else {
            text += "\n" + indent;
        }
        text += description[index];
    }
    return text + "\n";
}

std::string rangeof(const OptionEntry& entry)
{
    if (entry.value == nullptr || entry.min == entry.max) {
        return "";
    }
    return "intero da " + std::to_string(entry.min) + " a " + std::to_string(entry.max);
}

} // namespace

std::string usageline()
{
    std::string line = "uso: rioconsole [";
    std::string previous;
    for (const CommandForm& form : forms) {
        if (form.command == previous) {
            continue;
        }
        previous = form.command;
        // read [BYTE]: the forms of one command in one.
        line += form.command == std::string("read") ? "read [BYTE]" : synopsis(form);
        line += " | ";
    }
    return line + "--help | --version]\n";
}

std::string helptext()
{
    std::string text =
        "rioconsole: console del modulo SAIA RIO 16I DP (16 ingressi), equipment 20\n\n";
    text += helpentry(synopsis(menuform), menuform.description);
    for (const CommandForm& form : forms) {
        text += helpentry(synopsis(form), form.description);
    }
    for (const CommandForm& form : ownforms) {
        text += helpentry(synopsis(form), form.description);
    }
    return text + "\n" + statuses;
}

std::string commandhelp(const std::string& command)
{
    std::string text;
    for (const CommandForm& form : forms) {
        if (form.command == command) {
            text += "uso: rioconsole " + synopsis(form) + "\n";
        }
    }
    if (text.empty()) {
        return text;
    }
    text += "\n";
    for (const CommandForm& form : forms) {
        if (form.command == command) {
            for (const char* const* line = form.description; *line != nullptr; ++line) {
                text += std::string("  ") + *line + "\n";
            }
        }
    }
    std::string values;
    for (const PositionalHelp& positional : positionals) {
        if (positional.command == command) {
            values += std::string("  ") + positional.line + "\n";
        }
    }
    for (const OptionEntry& entry : optionsof(command)) {
        std::string head = std::string("  ") + entry.name;
        if (entry.value != nullptr) {
            head += std::string(" ") + entry.value;
        }
        head += std::string(head.size() < optioncolumn ? optioncolumn - head.size() : 1, ' ');
        values += head + entry.help + "\n";
        if (!rangeof(entry).empty()) {
            values += std::string(optioncolumn, ' ') + rangeof(entry) + "\n";
        }
    }
    return text + (values.empty() ? "" : "\n" + values);
}
