// Patient texts made fit to stand inside one file or folder name.
#include <gtest/gtest.h>

#include <QString>

#include "Utils/SafeFileName.h"

TEST(SafeFileName, ReplacesWhatCannotStandInOneName)
{
    const struct
    {
        QString in, out;
    } cases[] = {
        {"Doe^Jane", "Doe^Jane"}, {"a/b", "a_b"}, {"a\\b", "a_b"}, {"C:x", "C_x"}, {"..", "__"},
        {"a..b", "a__b"},         {"a.b", "a.b"}, {".", "_"},      {"x\ty\nz", "x_y_z"}, {"<>|?*\"", "______"},
        {"Kim 김", "Kim 김"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(solvane::SafeFileNamePart(c.in), c.out) << c.in.toStdString();
}
