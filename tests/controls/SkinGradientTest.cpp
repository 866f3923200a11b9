#include <gtest/gtest.h>

#include "SkinGradient.h"

TEST(SkinGradientTest, ApproachesTheTargetGeometrically) {
    const struct {
        int step;
        TColor rgb;
    } cases[] = {
        {0, RGBColor(221, 238, 255)},  {1, RGBColor(215, 235, 255)},  {2, RGBColor(210, 233, 255)},
        {19, RGBColor(151, 203, 255)}, {20, RGBColor(149, 202, 255)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SkinGradient::At(0x00FFEEDD, 0x00FFB66C, 20, c.step), c.rgb) << c.step;

    SkinGradient g(0x00FFEEDD, 0x00FFB66C, 20);
    EXPECT_EQ(g.Next(), 0x00FFEEDDu);
    EXPECT_EQ(g.Next(), RGBColor(215, 235, 255));
    EXPECT_EQ(g.Current(), RGBColor(210, 233, 255));
}

TEST(SkinGradientTest, RoundsTiesToEven) {
    // 0 -> 1 over two steps: 0.5 rounds to 0, then 0.75 to 1; 2 -> 3: 2.5 rounds to 2.
    EXPECT_EQ(SkinGradient::At(RGBColor(0, 2, 0), RGBColor(1, 3, 0), 2, 1), RGBColor(0, 2, 0));
    EXPECT_EQ(SkinGradient::At(RGBColor(0, 2, 0), RGBColor(1, 3, 0), 2, 2), RGBColor(1, 3, 0));
    EXPECT_EQ(SkinGradient::At(RGBColor(0, 0, 0), RGBColor(3, 0, 0), 2, 1), RGBColor(2, 0, 0));
}

TEST(SkinGradientTest, UsesTheRawBytesOfSystemColours) {
    // clBtnFace is 0xFF00000F: red byte 0x0F, the others 0, the high byte dropped.
    EXPECT_EQ(SkinGradient::At(clBtnFace, clBtnFace, 4, 0), RGBColor(0x0F, 0, 0));
    EXPECT_EQ(SkinGradient::At(clBtnFace, clWhite, 1, 1), clWhite);
    // A divisor below 1 is taken as 1: the first step reaches the target.
    EXPECT_EQ(SkinGradient::At(clBlack, clWhite, 0, 1), clWhite);
}
