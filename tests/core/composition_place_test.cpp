// Where the composition window stands when pop-ups of other programs (an
// input method's candidate list) are on the screen, and when it must be
// drawn again: plain rectangles and pre-edit texts, no display.
#include "kgiCompositionWindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

FX::FXRectangle rect(int x, int y, int w, int h)
{
    return FX::FXRectangle(static_cast<FX::FXshort>(x), static_cast<FX::FXshort>(y), static_cast<FX::FXshort>(w),
                           static_cast<FX::FXshort>(h));
}

} // namespace

TEST(CompositionPlace, KeepsClearOfOtherProgramsPopupsInItsColumn)
{
    const int screen = 1024;
    // At the caret of a field: 60 x 22 with its top at 500, its bottom at
    // 522, where the method was told to put its list.
    const FX::FXRectangle home = rect(100, 500, 60, 22);
    const FX::FXRectangle atBottom = rect(100, screen - 22, 60, 22);
    struct Case {
        const char* name;
        FX::FXRectangle home;
        std::vector<FX::FXRectangle> popups;
        int expectedY;
    };
    const Case cases[] = {
        {"nothing on the screen", home, {}, 500},
        {"the list below it, touching", home, {rect(90, 522, 300, 210)}, 500},
        {"a pop-up in another column", home, {rect(400, 450, 100, 100)}, 500},
        {"the list put above the spot covers it: just below the list", home, {rect(90, 312, 300, 210)}, 522},
        {"no room below: just above the list", atBottom, {rect(90, screen - 210, 300, 210)}, screen - 210 - 22},
        {"below the list another pop-up: below both, the nearer side",
         home,
         {rect(90, 312, 300, 210), rect(80, 522, 200, 78)},
         600},
        {"the whole column covered: where it was", home, {rect(0, 0, 400, screen)}, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FX::FXRectangle place = kgiCompositionWindow::dodge(c.home, c.popups, screen);
        EXPECT_EQ(place.x, c.home.x) << "the caret's column";
        EXPECT_EQ(place.w, c.home.w);
        EXPECT_EQ(place.h, c.home.h);
        EXPECT_EQ(place.y, c.expectedY);
    }
}

TEST(CompositionPlace, AMarkedSegmentThatMovesIsDrawnAgain)
{
    using Change = kgiPreeditText::Change;
    constexpr unsigned U = kgiPreeditText::UNDERLINE;
    constexpr unsigned R = kgiPreeditText::REVERSE;
    auto text = [](std::vector<unsigned> feedback, int caret) {
        Change c;
        c.text = U"今日は良い天気";
        c.feedback = std::move(feedback);
        c.caret = caret;
        kgiPreeditText t;
        t.apply(c);
        return t;
    };
    const kgiPreeditText first = text({R, R, R, U, U, U, U}, 0);
    EXPECT_TRUE(kgiCompositionWindow::sameLook(first, text({R, R, R, U, U, U, U}, 0)));
    // The next segment converted: as many runs as before, in other places.
    EXPECT_FALSE(kgiCompositionWindow::sameLook(first, text({U, U, U, R, R, U, U}, 0)));
    EXPECT_FALSE(kgiCompositionWindow::sameLook(first, text({U, U, U, R, R, R, R}, 0)));
    EXPECT_FALSE(kgiCompositionWindow::sameLook(first, text({R, R, R, U, U, U, U}, 3)));
}
