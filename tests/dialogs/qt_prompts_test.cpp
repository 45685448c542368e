/*
 * Checks that QtFileFilter turns "description|pattern" pairs into Qt's "description (pattern)"
 * form joined by ";;".
 */
#include "dialogs/qt_prompts.h"

#include <gtest/gtest.h>

namespace rcterm::test {
namespace {

TEST(QtFileFilter, TurnsEachDescriptionAndPatternPairIntoOneFileType) {
    const struct {
        const char* filter;
        const char* expected;
    } cases[] = {
        {"Package file (.pk4)|*.pk4", "Package file (.pk4) (*.pk4)"},
        {"Bitmap file (.bmp)|*.bmp|PNG image at window size (.png)|*.png",
         "Bitmap file (.bmp) (*.bmp);;PNG image at window size (.png) (*.png)"},
        {"no pattern", "no pattern"},
        {"odd|*.a|pair", "odd|*.a|pair"},
    };
    // A string without a bar, or with an unpaired field, comes back unchanged.
    for (const auto& c : cases) {
        EXPECT_EQ(QtFileFilter(c.filter), c.expected);
    }
}

}  // namespace
}  // namespace rcterm::test
