/*
 * Turns the timeline's steps into VCD text. vcdnames makes wire names from the I/O list tags, and
 * vcdheader declares one 1-bit wire for the bus and one per input. Then vcdstep is called for each
 * step in order, and vcdend once at the close. A VcdWriter carries the state between calls: the
 * origin taken from the first step, the last time written, and the last step's values. Each new
 * step is compared against those values, so only changed wires are written.
 */
#include "timeline/vcd.hpp"

#include <algorithm>
#include <charconv>

namespace {

// The identifier codes of the wires: the bus, then inputs 0 to 15.
constexpr char buscode = '!';

char inputcode(int32_t input)
{
    // Inputs 0 to 15 take the ASCII codes right after the bus's '!', so all 17 wire codes are
    // distinct single characters.
    return static_cast<char>('"' + input);
}

// What a name of a VCD wire may hold: a Verilog identifier's characters.
bool namecharacter(char character)
{
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
           (character >= '0' && character <= '9') || character == '_';
}

std::string vcdname(const std::string& tag)
{
    std::string name;
    for (size_t at = 0; at < tag.size(); ++at) {
        const auto byte = static_cast<unsigned char>(tag[at]);
        // One _ for each character, however many bytes its UTF-8 takes.
        if ((byte & 0xC0U) == 0x80U) {
            continue;
        }
        name += namecharacter(tag[at]) ? tag[at] : '_';
    }
    return name;
}

char busvalue(const Step& step)
{
    switch (step.bus) {
    case BusState::answering:
        return '1';
    case BusState::failing:
        return '0';
    default:
        // Any bus state other than answering or failing is written as x, unknown.
        return 'x';
    }
}

char inputvalue(const Step& step, int32_t input)
{
    if (!step.inputsknown) {
        return 'x';
    }
    return (step.inputs & inputbit(input)) != 0 ? '1' : '0';
}

void appendvalue(std::string& out, char value, char code)
{
    out += value;
    out += code;
    out += '\n';
}

void appendtime(std::string& out, int64_t time)
{
    char text[24] = {'#'};
    // The buffer keeps its last byte for the newline; the 22 bytes after the # hold any int64_t,
    // sign included.
    char* const end = std::to_chars(text + 1, text + sizeof text - 1, time).ptr;
    *end = '\n';
    out.append(text, static_cast<size_t>(end + 1 - text));
}

bool samevalues(const Step& first, const Step& second)
{
    // Input bits are compared only while known, so two steps with unknown inputs match whatever
    // stale bits they carry.
    return first.bus == second.bus && first.inputsknown == second.inputsknown &&
           (!first.inputsknown || first.inputs == second.inputs);
}

} // namespace

std::array<std::string, 16> vcdnames(const IoList& list)
{
    std::array<std::string, 16> names;
    for (int32_t input = 0; input < inputcount; ++input) {
        std::string name = vcdname(list.inputs[static_cast<size_t>(input)].tag);
        auto* const end = names.begin() + input;
        // A tag named bus would collide with the bus wire, and a repeat would collide with an
        // earlier input. Either, or an empty name, falls back to in<N>. Only the names before this
        // input are searched.
        if (name.empty() || name == "bus" || std::find(names.begin(), end, name) != end) {
            name = "in" + std::to_string(input);
        }
        names[static_cast<size_t>(input)] = name;
    }
    return names;
}

std::string vcdheader(const VcdHead& head)
{
    std::string text = "$date " + head.date + " $end\n$version " + head.version + " $end\n";
    text += "$comment ";
    // A negative equipment, the default, leaves the equipment out of the comment.
    if (head.equipment >= 0) {
        text += "equipment " + std::to_string(head.equipment) + "; ";
    }
    text += "bus: 1 risponde, 0 non risponde, x ignoto (tra due esecuzioni di watch); "
            "gli status delle letture fallite in fondo $end\n";
    text += "$timescale 1 ms $end\n$scope module rioconsole $end\n";
    text += std::string("$var wire 1 ") + buscode + " bus $end\n";
    for (int32_t input = 0; input < inputcount; ++input) {
        text += std::string("$var wire 1 ") + inputcode(input) + " " +
                head.names[static_cast<size_t>(input)] + " $end\n";
    }
    return text + "$upscope $end\n$enddefinitions $end\n";
}

void vcdstep(VcdWriter& writer, const Step& step, std::string& out)
{
    // The first step fixes time 0 and writes every wire's initial value in a $dumpvars block.
    if (!writer.started) {
        writer.started = true;
        writer.origin = step.ms;
        writer.time = 0;
        writer.last = step;
        out += "#0\n$dumpvars\n";
        appendvalue(out, busvalue(step), buscode);
        for (int32_t input = 0; input < inputcount; ++input) {
            appendvalue(out, inputvalue(step, input), inputcode(input));
        }
        out += "$end\n";
        return;
    }
    if (samevalues(writer.last, step)) {
        return;
    }
    // Times only go forward: a step at or before the last written time is placed one millisecond
    // after it. So a step at 40 ms after a time of 40 is written at 41.
    writer.time = std::max(step.ms - writer.origin, writer.time + 1);
    appendtime(out, writer.time);
    if (busvalue(step) != busvalue(writer.last)) {
        appendvalue(out, busvalue(step), buscode);
    }
    // Only the inputs that changed: all of them when they become known or unknown.
    InputMask changed = 0;
    if (step.inputsknown != writer.last.inputsknown) {
        // Every input changes when the inputs become known or unknown, since each wire moves
        // between x and a value.
        changed = 0xFFFFU;
    } else if (step.inputsknown) {
        changed = static_cast<InputMask>(step.inputs ^ writer.last.inputs);
    }
    for (int32_t input = 0; input < inputcount; ++input) {
        if ((changed & inputbit(input)) != 0) {
            appendvalue(out, inputvalue(step, input), inputcode(input));
        }
    }
    writer.last = step;
}

void vcdend(VcdWriter& writer, int64_t endms, const Timeline& timeline, std::string& out)
{
    // The end time follows the same rule, at least one millisecond after the last change, so the
    // last values hold for a visible moment.
    writer.time = std::max(endms - writer.origin, writer.time + 1);
    appendtime(out, writer.time);
    // After the last time: a reader that stops at a comment among the values has them all.
    out += "$comment status delle letture fallite:";
    for (const int16_t status : timeline.statuses) {
        out += " " + std::to_string(status);
    }
    if (timeline.statuses.empty()) {
        out += " nessuno";
    }
    out += timeline.morestatuses ? " e altri $end\n" : " $end\n";
}
