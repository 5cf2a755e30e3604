// The wiring check's rules in time as its manual page words them, kept
// apart from the check's own code and constants: the settle before a rest
// state and before a turn, an activation's beginning and end, bounce, and ok
// only for an input that responded alone.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/checkmodel.hpp"

namespace {

// The figures of the manual page, not the check's constants, so that a
// change of those is found: settled after 300 ms unchanged and 2 good
// reads; bounce and bridges within 40 ms; a read 150 ms late is a gap.
constexpr int64_t settlems = 300;
constexpr int32_t settlereads = 2;
constexpr int64_t bridgems = 40;

// Unchanged since the start of the run for 300 ms, at 2 good reads or more,
// up to the last good read.
bool quiet(const Model& model)
{
    return model.runreads >= settlereads && model.lastgoodat - model.runstart >= settlems;
}

// A wait of the settle that the timeout ended: the inputs are taken as they are.
bool settletimedout(const Model& model)
{
    return model.timeout > 0 && model.now - model.waitbegin >= model.timeout;
}

// A verdict that Enter or the timeout of the turn gave, not the end of the
// activation.
bool movedon(const Model& model)
{
    return model.enter || (model.timeout > 0 && model.now - model.askedat >= model.timeout);
}

// A timeout that passed by the time of a read is judged before that read is
// taken: the verdict knows the reads before it.
int64_t knownuntil(const Model& model)
{
    const bool timedout = !model.enter && movedon(model);
    return timedout ? model.now - 1 : model.now;
}

// When input first left the rest state in this activation, as the verdict
// knew it; -1 for not yet.
int64_t firstknown(const Model& model, int input)
{
    const int64_t moment = model.firstaway[static_cast<size_t>(input)];
    return moment <= knownuntil(model) ? moment : -1;
}

void startactivation(Model& model, int64_t moment)
{
    model.active = true;
    model.activestart = moment;
    model.firstaway.assign(16, -1);
    model.ownedges.clear();
}

} // namespace

bool gapped(int64_t sincelast)
{
    return sincelast > 150;
}

void timingread(Model& model, int16_t status, uint16_t value, int64_t moment, bool gap,
                uint16_t back)
{
    const auto asked = static_cast<size_t>(model.asked < 0 ? 0 : model.asked);
    const uint16_t self = model.asked < 0 ? 0 : bit(model.asked);
    // After a gap, or when the bus answers again after more than 300 ms, the
    // inputs settle afresh, unless the input asked for was seen to change.
    model.quietbefore = quiet(model);
    const bool silence = status == 0 && model.failed && model.lastgoodat >= 0 &&
                         moment - model.lastgoodat > settlems;
    if (gap || silence) {
        // Across a gap alone, the read that ends it may show it changed.
        const bool seen = (model.active && model.firstaway[asked] >= 0) ||
                          (gap && !silence && status == 0 && ((value ^ model.rest) & self) != 0);
        if (!seen) {
            model.ready = false;
            model.active = false;
        }
        model.runreads = 0;
    }
    if (status != 0) {
        // A failing read is no change: the count of the settle starts again.
        model.runreads = 0;
        model.failed = true;
        return;
    }
    if (!model.havevalue || value != model.value || model.runreads == 0) {
        model.runstart = moment;
        model.runreads = 1;
    } else {
        ++model.runreads;
    }
    model.lastgoodat = moment;
    model.failed = false;
    // The activation begins at the first read that differs from the rest
    // state once every input has been at rest for 300 ms; a contact going
    // back to a former rest state is never one.
    const auto rest = static_cast<uint16_t>(model.rest ^ back);
    if (model.asked >= 0 && !model.active && model.ready && back == 0 && value != rest) {
        startactivation(model, moment);
    }
    if (model.active) {
        const auto away = static_cast<uint16_t>((value ^ rest) & ~back);
        for (int input = 0; input < 16; ++input) {
            int64_t& first = model.firstaway[static_cast<size_t>(input)];
            if ((away & bit(input)) != 0 && first < 0) {
                first = moment;
            }
        }
        if (((value ^ model.value) & self & ~back) != 0) {
            model.ownedges.push_back(moment);
        }
    }
}

void timingafter(Model& model, uint16_t value)
{
    if (!model.havevalue) {
        return;
    }
    if (value != model.rest) {
        model.ready = false;
    } else if (model.restchanged) {
        model.ready = quiet(model);
    } else {
        model.ready = model.ready || quiet(model);
    }
    model.restchanged = false;
}

void checkrestline(Model& model, const std::string& line)
{
    if (!quiet(model) && !settletimedout(model)) {
        fail("a rest state taken before the inputs were unchanged for 300 ms and 2 good reads",
             line);
    }
    model.restchanged = true;
}

void checkturnbegins(Model& model, const std::string& line)
{
    // r asks again at once; while the bus does not answer, a turn cannot
    // be tried and the inputs settle afresh when it answers again.
    if (!quiet(model) && !model.quietbefore && !settletimedout(model) && !model.again &&
        !model.failed) {
        fail("a turn that begins before the inputs were unchanged for 300 ms and 2 good reads",
             line);
    }
    model.active = false;
}

void checkjudged(Model& model, const std::string& verdict, const std::string& detail,
                 uint16_t named, const std::string& line)
{
    const bool own = verdict == "ok" || verdict == "invertito" || verdict == "rimbalzi";
    const bool bridge = verdict == "insieme" || verdict == "scambiato";
    if (!own && !bridge) {
        model.waitbegin = model.now;
        model.active = false;
        return;
    }
    if (!model.active) {
        fail("a verdict on an activation that began before every input had been at rest for "
             "300 ms",
             line);
    }
    const uint16_t self = bit(model.asked);
    const bool ended = !movedon(model);
    if (ended && !quiet(model)) {
        fail("an activation judged before every input was unchanged for 300 ms and 2 good reads",
             line);
    }
    // The first inputs to change decide: those within 40 ms of the first.
    uint16_t first = 0;
    for (int input = 0; input < 16; ++input) {
        const int64_t moment = firstknown(model, input);
        if (moment >= 0 && moment - model.activestart < bridgems) {
            first = static_cast<uint16_t>(first | bit(input));
        }
    }
    // Behind first ones that stay away (a photocell), the input asked for
    // is judged on its own operation: with the others that changed later
    // than those, within 40 ms of it.
    uint16_t withself = 0;
    const int64_t ownfirst = firstknown(model, model.asked);
    for (int input = 0; input < 16; ++input) {
        const int64_t moment = firstknown(model, input);
        if (ownfirst >= 0 && moment >= 0 && std::llabs(moment - ownfirst) < bridgems &&
            (first & bit(input)) == 0) {
            withself = static_cast<uint16_t>(withself | bit(input));
        }
    }
    const bool behind = verdict == "insieme" && (first & self) == 0 && named == withself &&
                        (model.incoming & self) == (model.rest & self);
    if (bridge && ended && !behind && (model.incoming != model.rest || named != first)) {
        fail("insieme or scambiato not naming the inputs that changed within 40 ms of the first, "
             "or before every input was back at rest",
             line);
    }
    if (bridge && !behind && (named & ~first) != 0) {
        fail("insieme or scambiato naming an input that changed more than 40 ms after the first",
             line);
    }
    if (!own) {
        model.waitbegin = model.now;
        model.active = false;
        return;
    }
    // The input alone responded: no other input left its rest state within
    // 40 ms of its own first change.
    const int64_t start = firstknown(model, model.asked);
    if (start < 0 || (ended && ((model.incoming ^ model.rest) & self) != 0)) {
        fail("ok, invertito or rimbalzi for an input not operated and back at rest", line);
    }
    for (int input = 0; input < 16; ++input) {
        const int64_t moment = firstknown(model, input);
        // Behind first ones that stay away, those were no response.
        const bool behindfirst = (first & self) == 0 && (first & bit(input)) != 0;
        if (input != model.asked && moment >= 0 && std::llabs(moment - start) < bridgems &&
            !behindfirst) {
            fail("ok, invertito or rimbalzi for an input that did not respond alone", line);
        }
    }
    // Bounce: more than two edges, two of them less than 40 ms apart.
    std::vector<int64_t> edges;
    const int64_t known = knownuntil(model);
    std::copy_if(model.ownedges.begin(), model.ownedges.end(), std::back_inserter(edges),
                 [known](int64_t edge) { return edge <= known; });
    bool close = false;
    for (size_t one = 0; one < edges.size(); ++one) {
        for (size_t other = one + 1; other < edges.size(); ++other) {
            close = close || std::llabs(edges[other] - edges[one]) < bridgems;
        }
    }
    const bool bounce = edges.size() > 2 && close;
    if ((verdict == "rimbalzi") != bounce || (bounce && detail != std::to_string(edges.size()))) {
        fail("rimbalzi other than for more than two edges, two of them less than 40 ms apart",
             line);
    }
    model.waitbegin = model.now;
    model.active = false;
}
