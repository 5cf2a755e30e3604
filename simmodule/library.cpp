// The simulated applicom library: the four functions over a simulated bus
// of modules, controlled by environment variables that initbus reads
// (settings.cpp).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fieldbus/applicom.hpp"
#include "simmodule/module.hpp"
#include "simmodule/settings.hpp"

namespace {

// One module on the bus, with the inputs of its successive reads or a
// file that holds them, and the statuses forced on its reads.
struct Station {
    sim::Module module{{sim::defaultinputs[0], sim::defaultinputs[1]}, 0};
    sim::StationInputs inputs;
    size_t reads = 0;
    sim::StatusSequence readstatus;
};

struct Simulation {
    bool open = false;
    sim::StatusSequence initbusstatus;
    sim::StatusSequence exitbusstatus;
    // Forced on every read and every write, whichever equipment it asks.
    sim::StatusSequence readstatus;
    sim::StatusSequence writestatus;
    std::string logpath;
    std::vector<int16_t> equipments;
    std::vector<Station> stations;
    // How long each function takes, as on a slow bus or with a slow driver.
    sim::Delays delays;
    std::chrono::steady_clock::time_point openedat;
    sim::Stall stall;
};

// Made at its first use, where what its making throws can be caught.
Simulation& simulation()
{
    static Simulation instance;
    return instance;
}

// Milliseconds since the last initbus began: the clock of timed inputs and
// of the log.
size_t sinceinitbus()
{
    const auto elapsed = std::chrono::steady_clock::now() - simulation().openedat;
    return static_cast<size_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// Where call number calls falls in a sequence of values held for repeats
// calls each; the last value holds for every later call.
size_t sequenceindex(const std::vector<int64_t>& repeats, size_t calls)
{
    auto remaining = static_cast<uint64_t>(calls);
    for (size_t index = 0; index + 1 < repeats.size(); ++index) {
        const auto repeat = static_cast<uint64_t>(repeats[index]);
        if (remaining < repeat) {
            return index;
        }
        remaining -= repeat;
    }
    return repeats.size() - 1;
}

// Sets the module's inputs for the next read; false when its inputs file
// is set and fails.
bool loadnextinputs(Station& station)
{
    sim::InputBytes inputs{sim::defaultinputs[0], sim::defaultinputs[1]};
    const sim::StationInputs& source = station.inputs;
    if (!source.file.empty()) {
        if (!sim::inputsfromfile(source.file, inputs)) {
            return false;
        }
    } else if (!source.sequence.inputs.empty()) {
        const sim::InputSequence& sequence = source.sequence;
        inputs = sequence.inputs[sequenceindex(sequence.repeats,
                                               sequence.timed ? sinceinitbus() : station.reads)];
    }
    ++station.reads;
    station.module.inputs[0] = inputs[0];
    station.module.inputs[1] = inputs[1];
    return true;
}

// The module at equipment, or null when there is none there.
Station* stationat(int16_t equipment)
{
    const int32_t index = sim::stationat(simulation().equipments, equipment);
    return index < 0 ? nullptr : &simulation().stations[static_cast<size_t>(index)];
}

void setupstations()
{
    simulation().equipments = sim::equipmentsfrom("RIOSIM_EQUIPMENT");
    simulation().stations.clear();
    for (const int16_t equipment : simulation().equipments) {
        Station station;
        station.inputs = sim::stationinputsfrom(equipment);
        station.readstatus =
            sim::statusesfrom(sim::stationvariable("RIOSIM_READ_STATUS", equipment).c_str());
        simulation().stations.push_back(station);
    }
}

void waitforbus(int32_t delayms)
{
    if (delayms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayms));
    }
}

// The forced status of this call, or 0 when the module is to answer.
int16_t nextforced(sim::StatusSequence& sequence)
{
    if (sequence.statuses.empty()) {
        return 0;
    }
    const size_t index =
        sequenceindex(sequence.repeats, sequence.timed ? sinceinitbus() : sequence.calls);
    ++sequence.calls;
    return sequence.statuses[index];
}

bool logging()
{
    return !simulation().logpath.empty();
}

// Each line ends with when the call returned (milliseconds since initbus
// began) and the calling thread, so that a log shows the reads' times and
// which thread made each call.
void logcall(const std::string& line)
{
    if (!logging()) {
        return;
    }
    const size_t thread = std::hash<std::thread::id>{}(std::this_thread::get_id());
    std::FILE* file = std::fopen(simulation().logpath.c_str(), "ab");
    if (file == nullptr) {
        return;
    }
    (void)std::fprintf(file, "%s ms=%zu thread=%zx\n", line.c_str(), sinceinitbus(), thread);
    (void)std::fclose(file);
}

std::string hex(uint32_t value, int digits)
{
    char text[16];
    (void)std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
    return text;
}

std::string describerequest(const char* function, const int16_t* channel, const int16_t* equipment,
                            const int16_t* count, const int32_t* address, const int8_t* buffer,
                            const int16_t* status)
{
    return std::string(function) + " channel=" + std::to_string(*channel) +
           " equipment=" + std::to_string(*equipment) + " count=" + std::to_string(*count) +
           " address=" + std::to_string(*address) +
           " buffer=" + hex(static_cast<uint8_t>(buffer[0]), 2) + "," +
           hex(static_cast<uint8_t>(buffer[1]), 2) + " status=" + std::to_string(*status);
}

} // namespace

extern "C" {

void initbus(int16_t* status)
{
    simulation().openedat = std::chrono::steady_clock::now();
    const char* logpath = std::getenv("RIOSIM_LOG");
    simulation().logpath = logpath != nullptr ? logpath : "";
    simulation().initbusstatus = sim::statusesfrom("RIOSIM_INITBUS_STATUS");
    simulation().exitbusstatus = sim::statusesfrom("RIOSIM_EXITBUS_STATUS");
    simulation().readstatus = sim::statusesfrom("RIOSIM_READ_STATUS");
    simulation().writestatus = sim::statusesfrom("RIOSIM_WRITE_STATUS");
    setupstations();
    simulation().delays = sim::delaysfrom("RIOSIM_DELAY_MS");
    simulation().stall = sim::stallfrom("RIOSIM_STALL_MS");

    waitforbus(simulation().delays.initbus);
    *status = nextforced(simulation().initbusstatus);
    simulation().open = *status == 0;
    logcall("initbus status=" + std::to_string(*status));
}

void exitbus(int16_t* status)
{
    waitforbus(simulation().delays.exitbus);
    const int16_t forced = nextforced(simulation().exitbusstatus);
    *status = forced != 0 ? forced : simulation().open ? sim::statusok : sim::statusnotopen;
    simulation().open = false;
    logcall("exitbus status=" + std::to_string(*status));
}

void readpackibyte(int16_t* channel, int16_t* equipment, int16_t* count, int32_t* address,
                   int8_t* buffer, int16_t* status)
{
    waitforbus(simulation().delays.read);
    sim::Stall& stall = simulation().stall;
    if (stall.afterms >= 0 && sinceinitbus() >= static_cast<size_t>(stall.afterms)) {
        stall.afterms = -1;
        waitforbus(stall.lengthms);
    }
    Station* station = stationat(*equipment);
    int16_t forced = nextforced(simulation().readstatus);
    if (forced == 0 && station != nullptr && simulation().open) {
        forced = nextforced(station->readstatus);
    }
    if (forced != 0) {
        *status = forced;
    } else if (!simulation().open) {
        *status = sim::statusnotopen;
    } else if (station == nullptr) {
        *status = sim::statusnoequipment;
    } else if (!loadnextinputs(*station)) {
        *status = sim::statusinputsfile;
    } else {
        *status = sim::readinputs(station->module, *count, *address, buffer);
    }
    // Only a log pays for the description: a long watch makes millions of calls.
    if (logging()) {
        logcall(
            describerequest("readpackibyte", channel, equipment, count, address, buffer, status));
    }
}

void writepackqbyte(int16_t* channel, int16_t* equipment, int16_t* count, int32_t* address,
                    int8_t* buffer, int16_t* status)
{
    waitforbus(simulation().delays.write);
    Station* station = stationat(*equipment);
    const int16_t forced = nextforced(simulation().writestatus);
    if (forced != 0) {
        *status = forced;
    } else if (!simulation().open) {
        *status = sim::statusnotopen;
    } else if (station == nullptr) {
        *status = sim::statusnoequipment;
    } else {
        *status = sim::writeoutputs(station->module, *count, *address, buffer);
    }
    if (logging()) {
        // The outputs of the module written to; none where there is none.
        const std::string outputs =
            station != nullptr ? " outputs=" + hex(station->module.outputs, 4) : "";
        logcall(
            describerequest("writepackqbyte", channel, equipment, count, address, buffer, status) +
            outputs);
    }
}

} // extern "C"
