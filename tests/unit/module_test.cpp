/*
 * Tests the simulated module. writeoutputs sets a run of bits in the 16-bit output image,
 * readinputs copies out the two input bytes, equipmentsfrom and stationat read and search the
 * bus's list of equipments, and stationinputsfrom picks each station's input settings. The setting
 * tests change the process environment with POSIX setenv and unsetenv and unset what they set, so
 * later tests start without those variables.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "simmodule/module.hpp"
#include "simmodule/settings.hpp"

namespace {

struct WriteCase {
    int16_t count;
    int32_t address;
    int8_t buffer[2];
    uint16_t before;
    uint16_t after;
};

class OutputImage : public testing::TestWithParam<WriteCase> {};

// Request bit k is bit k % 8 of buffer byte k / 8 and lands on output address + k; other outputs
// keep their value. For example, count 3 at address 2 with 0x05 writes 1, 0, 1 to outputs 2 to 4,
// so 0x0000 becomes 0x0014 and 0xFFFF becomes 0xFFF7.
TEST_P(OutputImage, RequestBitKLandsOnOutputAddressPlusK)
{
    const WriteCase& c = GetParam();
    // The two input bytes, then the output image.
    sim::Module module{{0, 0}, c.before};
    EXPECT_EQ(sim::writeoutputs(module, c.count, c.address, c.buffer), sim::statusok);
    EXPECT_EQ(module.outputs, c.after);
}

// Sixteen bits take byte 1 as the high byte, and one bit at 15 sets the top output. 0xFFFF with
// four zeros at 12 becomes 0x0FFF, and count 0 changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Writes, OutputImage,
    testing::Values(WriteCase{3, 2, {0x05, -1}, 0x0000, 0x0014},
                    WriteCase{3, 2, {0x05, -1}, 0xFFFF, 0xFFF7},
                    WriteCase{16, 0, {static_cast<int8_t>(0xC8), 0x2C}, 0x0000, 0x2CC8},
                    WriteCase{9, 0, {0, 1}, 0x0000, 0x0100}, // bit 8 comes from byte 1
                    WriteCase{1, 15, {1, 0}, 0x0000, 0x8000},
                    WriteCase{4, 12, {0, -1}, 0xFFFF, 0x0FFF},
                    WriteCase{0, 7, {-1, -1}, 0x1234, 0x1234}));

// A count above 16 or below 0, an address outside 0 to 15, or a run such as 10 + 8 that goes past
// 16 is refused, and the image stays 0x00FF.
TEST(OutputImage, RefusesRequestsOutsideSixteenBits)
{
    sim::Module module{{0, 0}, 0x00FF};
    const int8_t buffer[2] = {-1, -1};
    EXPECT_EQ(sim::writeoutputs(module, 17, 0, buffer), sim::statusoutside);
    EXPECT_EQ(sim::writeoutputs(module, -1, 0, buffer), sim::statusoutside);
    EXPECT_EQ(sim::writeoutputs(module, 1, 16, buffer), sim::statusoutside);
    EXPECT_EQ(sim::writeoutputs(module, 1, -1, buffer), sim::statusoutside);
    EXPECT_EQ(sim::writeoutputs(module, 8, 10, buffer), sim::statusoutside);
    EXPECT_EQ(module.outputs, 0x00FF);
}

TEST(InputBytes, ReadsOnlyTheModulesTwoBytes)
{
    const sim::Module module{{0x5A, 0xC3}, 0};
    int8_t buffer[2] = {0, 0};
    EXPECT_EQ(sim::readinputs(module, 2, 0, buffer), sim::statusok);
    EXPECT_EQ(buffer[0], 0x5A);
    EXPECT_EQ(buffer[1], static_cast<int8_t>(0xC3));

    int8_t untouched[2] = {7, 7};
    // Each of these is refused and writes nothing: a range past byte 1, a count of 0 (which
    // writeoutputs accepts), and an address whose sum with the count would overflow.
    EXPECT_EQ(sim::readinputs(module, 2, 1, untouched), sim::statusoutside);
    EXPECT_EQ(sim::readinputs(module, 1, 2, untouched), sim::statusoutside);
    EXPECT_EQ(sim::readinputs(module, 3, 0, untouched), sim::statusoutside);
    EXPECT_EQ(sim::readinputs(module, 0, 0, untouched), sim::statusoutside);
    EXPECT_EQ(sim::readinputs(module, 1, INT32_MAX, untouched), sim::statusoutside);
    EXPECT_EQ(sim::readinputs(module, 2, INT32_MAX, untouched), sim::statusoutside);
    EXPECT_EQ(untouched[0], 7);
    EXPECT_EQ(untouched[1], 7);
}

struct EquipmentCase {
    const char* setting; // null: unset
    std::vector<int16_t> equipments;
};

class BusEquipments : public testing::TestWithParam<EquipmentCase> {};

// A setting that cannot be read leaves the bus as it is without one: the
// one module at 20.
TEST_P(BusEquipments, NamesTheModulesOfTheBus)
{
    const EquipmentCase& c = GetParam();
    if (c.setting == nullptr) {
        unsetenv("RIOSIM_EQUIPMENT");
    } else {
        setenv("RIOSIM_EQUIPMENT", c.setting, 1);
    }
    EXPECT_EQ(sim::equipmentsfrom("RIOSIM_EQUIPMENT"), c.equipments);
    // Unset so the next case starts without it.
    unsetenv("RIOSIM_EQUIPMENT");
}

// Numbers, hex numbers and ranges, separated by commas with optional spaces, give a sorted list
// without repeats: 22,20,21 gives 20, 21, 22 and 20,20-21 gives 20, 21. Any bad part (127, a
// reversed or open range, a trailing comma, a semicolon) drops the whole setting for the default
// 20.
INSTANTIATE_TEST_SUITE_P(Settings, BusEquipments,
                         testing::Values(EquipmentCase{nullptr, {20}}, EquipmentCase{"", {20}},
                                         EquipmentCase{"21", {21}},
                                         EquipmentCase{"22,20,21", {20, 21, 22}},
                                         EquipmentCase{"3-5, 126", {3, 4, 5, 126}},
                                         EquipmentCase{"0,0x7E", {0, 126}},
                                         EquipmentCase{"20,20-21", {20, 21}},
                                         EquipmentCase{"127", {20}}, EquipmentCase{"-1", {20}},
                                         EquipmentCase{"5-3", {20}}, EquipmentCase{"20,", {20}},
                                         EquipmentCase{"20;21", {20}}, EquipmentCase{"3-", {20}}));

TEST(BusEquipments, FindsEachModuleByItsNumber)
{
    const std::vector<int16_t> equipments = {3, 20, 126};
    EXPECT_EQ(sim::stationat(equipments, 3), 0);
    EXPECT_EQ(sim::stationat(equipments, 126), 2);
    // A number not on the list, or an empty list, gives -1.
    EXPECT_EQ(sim::stationat(equipments, 21), -1);
    EXPECT_EQ(sim::stationat({}, 20), -1);
}

// Each module's own settings win over the bus's; of either, the file wins.
TEST(StationInputs, OwnSettingsBeforeTheBussAndTheFileFirst)
{
    setenv("RIOSIM_INPUTS", "0x01,0x02", 1);
    // Semicolons separate the steps of the sequence, and commas the two bytes of each step.
    setenv("RIOSIM_INPUTS_21", "0x03,0x04;0x05,0x06", 1);
    setenv("RIOSIM_INPUTS_FILE_22", "/tmp/own", 1);
    setenv("RIOSIM_INPUTS_22", "0x07,0x08", 1);
    const sim::StationInputs bus = sim::stationinputsfrom(20);
    const sim::StationInputs own = sim::stationinputsfrom(21);
    const sim::StationInputs file = sim::stationinputsfrom(22);
    EXPECT_EQ(bus.file, "");
    ASSERT_EQ(bus.sequence.inputs.size(), 1U);
    EXPECT_EQ(bus.sequence.inputs[0], (sim::InputBytes{0x01, 0x02}));
    EXPECT_EQ(own.file, "");
    ASSERT_EQ(own.sequence.inputs.size(), 2U);
    EXPECT_EQ(own.sequence.inputs[1], (sim::InputBytes{0x05, 0x06}));
    EXPECT_EQ(file.file, "/tmp/own");
    setenv("RIOSIM_INPUTS_FILE", "/tmp/bus", 1);
    // Once the bus has a file, 20 takes it, but 21 keeps its own list. A station's own setting
    // therefore outranks even the bus's file.
    EXPECT_EQ(sim::stationinputsfrom(20).file, "/tmp/bus");
    EXPECT_EQ(sim::stationinputsfrom(21).file, "");
    for (const char* variable : {"RIOSIM_INPUTS", "RIOSIM_INPUTS_21", "RIOSIM_INPUTS_FILE_22",
                                 "RIOSIM_INPUTS_22", "RIOSIM_INPUTS_FILE"}) {
        unsetenv(variable);
    }
}

} // namespace
