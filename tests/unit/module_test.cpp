#include <gtest/gtest.h>

#include "simmodule/module.hpp"

namespace {

struct WriteCase {
    int16_t count;
    int32_t address;
    int8_t buffer[2];
    uint16_t before;
    uint16_t after;
};

class OutputImage : public testing::TestWithParam<WriteCase> {};

TEST_P(OutputImage, RequestBitKLandsOnOutputAddressPlusK)
{
    const WriteCase& c = GetParam();
    sim::Module module{{0, 0}, c.before};
    EXPECT_EQ(sim::writeoutputs(module, 20, c.count, c.address, c.buffer), sim::statusok);
    EXPECT_EQ(module.outputs, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, OutputImage,
    testing::Values(WriteCase{3, 2, {0x05, -1}, 0x0000, 0x0014},
                    WriteCase{3, 2, {0x05, -1}, 0xFFFF, 0xFFF7},
                    WriteCase{16, 0, {static_cast<int8_t>(0xC8), 0x2C}, 0x0000, 0x2CC8},
                    WriteCase{9, 0, {0, 1}, 0x0000, 0x0100}, // bit 8 comes from byte 1
                    WriteCase{1, 15, {1, 0}, 0x0000, 0x8000},
                    WriteCase{4, 12, {0, -1}, 0xFFFF, 0x0FFF},
                    WriteCase{0, 7, {-1, -1}, 0x1234, 0x1234}));

TEST(OutputImage, RefusesRequestsOutsideSixteenBits)
{
    sim::Module module{{0, 0}, 0x00FF};
    const int8_t buffer[2] = {-1, -1};
    EXPECT_EQ(sim::writeoutputs(module, 20, 17, 0, buffer), sim::statusoutside);
    EXPECT_EQ(sim::writeoutputs(module, 20, -1, 0, buffer), sim::statusoutside);
    EXPECT_EQ(sim::writeoutputs(module, 20, 1, 16, buffer), sim::statusoutside);
    EXPECT_EQ(sim::writeoutputs(module, 20, 1, -1, buffer), sim::statusoutside);
    EXPECT_EQ(sim::writeoutputs(module, 20, 8, 10, buffer), sim::statusoutside);
    EXPECT_EQ(sim::writeoutputs(module, 21, 1, 0, buffer), sim::statusnoequipment);
    EXPECT_EQ(module.outputs, 0x00FF);
}

TEST(InputBytes, ReadsOnlyTheModulesTwoBytes)
{
    const sim::Module module{{0x5A, 0xC3}, 0};
    int8_t buffer[2] = {0, 0};
    EXPECT_EQ(sim::readinputs(module, 20, 2, 0, buffer), sim::statusok);
    EXPECT_EQ(buffer[0], 0x5A);
    EXPECT_EQ(buffer[1], static_cast<int8_t>(0xC3));

    int8_t untouched[2] = {7, 7};
    EXPECT_EQ(sim::readinputs(module, 20, 2, 1, untouched), sim::statusoutside);
    EXPECT_EQ(sim::readinputs(module, 20, 1, 2, untouched), sim::statusoutside);
    EXPECT_EQ(sim::readinputs(module, 20, 3, 0, untouched), sim::statusoutside);
    EXPECT_EQ(sim::readinputs(module, 20, 0, 0, untouched), sim::statusoutside);
    EXPECT_EQ(sim::readinputs(module, 20, 1, INT32_MAX, untouched), sim::statusoutside);
    EXPECT_EQ(sim::readinputs(module, 20, 2, INT32_MAX, untouched), sim::statusoutside);
    EXPECT_EQ(sim::readinputs(module, 19, 1, 0, untouched), sim::statusnoequipment);
    EXPECT_EQ(untouched[0], 7);
    EXPECT_EQ(untouched[1], 7);
}

} // namespace
