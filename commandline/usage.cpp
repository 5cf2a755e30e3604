#include "commandline/usage.hpp"

#include <sstream>
#include <vector>

#include "commandline/commandtable.hpp"
#include "fieldbus/busblock.hpp"
#include "platform/exitstatus.hpp"

namespace {

// What the program itself takes beside its commands.
const CommandForm menuform = {"", "il menu"};
const CommandForm ownforms[] = {
    {"COMANDO --help", "l'uso e le opzioni di un comando"},
    {"--help | -h", "questo testo"},
    {"--version", "la versione"},
};

// What each status that the program decides means; the interruption's is the platform's.
struct StatusMeaning {
    int status;
    const char* meaning;
};

const StatusMeaning statuses[] = {
    {exitsuccess, "riuscito"},
    {exitnotresident, "software di comunicazione non residente"},
    {exitbadrequest, "riga di comando errata o scrittura oltre i 16 bit"},
    {exitbusfailure, "il modulo ha risposto con uno status diverso da 0"},
    {exitoutputfailed, "uscita, log o rapporto non scrivibile"},
    {exitcheckfailed, "check con un guasto o ingressi non provati"},
};

// The width of every help's lines; where the program's help begins its
// descriptions, and a command's help those of its options.
constexpr size_t helpwidth = 78;
constexpr size_t descriptioncolumn = 37;
constexpr size_t optioncolumn = 18;

// The words of text in lines of at most width characters (a longer word
// alone on its line).
std::vector<std::string> wrapped(const std::string& text, size_t width)
{
    std::vector<std::string> lines;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        if (lines.empty() || lines.back().size() + 1 + word.size() > width) {
            lines.push_back(word);
        } else {
            lines.back() += " " + word;
        }
    }
    return lines;
}

// The lines of text wrapped to end at the help's width, each after indent spaces.
std::string indented(const std::string& text, size_t indent)
{
    std::string lines;
    for (const std::string& line : wrapped(text, helpwidth - indent)) {
        lines += std::string(indent, ' ') + line + "\n";
    }
    return lines;
}

// "[--interval MS] [--count N] [--lines]"
std::string optionsynopsis(const CommandRow& row)
{
    std::string options;
    for (const OptionEntry& entry : row.options) {
        options += std::string(options.empty() ? "" : " ") + "[" + entry.name;
        if (entry.value != nullptr) {
            options += std::string(" ") + entry.value;
        }
        options += "]";
    }
    return options;
}

std::string synopsis(const std::string& command, const std::string& arguments)
{
    return arguments.empty() ? command : command + " " + arguments;
}

std::string synopsis(const CommandRow& row, const CommandForm& form)
{
    return synopsis(row.name, form.arguments == nullptr ? optionsynopsis(row) : form.arguments);
}

// A line of the help: what is called, then its description in the column.
std::string helpentry(const std::string& call, const char* description)
{
    std::string text = "  rioconsole " + call;
    if (text.size() < descriptioncolumn) {
        text += std::string(descriptioncolumn - text.size(), ' ');
    } else {
        text += "\n" + std::string(descriptioncolumn, ' ');
    }
    return text + indented(description, descriptioncolumn).substr(descriptioncolumn);
}

std::string rangeof(const OptionEntry& entry)
{
    if (entry.value == nullptr || entry.min == entry.max) {
        return "";
    }
    return "intero da " + std::to_string(entry.min) + " a " + std::to_string(entry.max);
}

// "  --timeout S     secondi di attesa ...", its range on the next line.
std::string optionhelp(const OptionEntry& entry)
{
    std::string head = std::string("  ") + entry.name;
    if (entry.value != nullptr) {
        head += std::string(" ") + entry.value;
    }
    // An option too long for its column has its description on the lines below.
    std::string text = head.size() + 2 <= optioncolumn
                           ? head + std::string(optioncolumn - head.size(), ' ') +
                                 indented(entry.help, optioncolumn).substr(optioncolumn)
                           : head + "\n" + indented(entry.help, optioncolumn);
    if (!rangeof(entry).empty()) {
        text += std::string(optioncolumn, ' ') + rangeof(entry) + "\n";
    }
    return text;
}

std::string statustext()
{
    std::string paragraph = "Stato d'uscita:";
    for (const StatusMeaning& status : statuses) {
        paragraph += " " + std::to_string(status.status) + " " + status.meaning + ",";
    }
    return indented(paragraph, 0);
}

} // namespace

std::string usageline()
{
    std::string line = "uso: rioconsole [";
    for (const CommandRow& row : commandtable()) {
        line += synopsis(row.name, row.usage == nullptr ? optionsynopsis(row) : row.usage);
        line += " | ";
    }
    return line + "--help | --version]\n";
}

std::string helptext()
{
    std::string text = "rioconsole: console del modulo SAIA RIO 16I DP (16 ingressi), equipment " +
                       std::to_string(bus::moduleequipment) + "\n\n";
    text += helpentry(menuform.arguments, menuform.description);
    for (const CommandRow& row : commandtable()) {
        for (const CommandForm& form : row.forms) {
            text += helpentry(synopsis(row, form), form.description);
        }
    }
    for (const CommandForm& form : ownforms) {
        text += helpentry(form.arguments, form.description);
    }
    return text + "\n" + statustext();
}

std::string commandhelp(const std::string& command)
{
    const CommandRow* row = commandrow(command);
    if (row == nullptr) {
        return "";
    }
    std::string text;
    for (const CommandForm& form : row->forms) {
        text += "uso: rioconsole " + synopsis(*row, form) + "\n";
    }
    text += "\n";
    for (const CommandForm& form : row->forms) {
        text += indented(form.description, 2);
    }
    std::string values;
    for (const char* value : row->values) {
        values += std::string("  ") + value + "\n";
    }
    for (const OptionEntry& entry : row->options) {
        values += optionhelp(entry);
    }
    return text + (values.empty() ? "" : "\n" + values);
}
