// The shared drawing objects: colours written blue-first come out as the
// colours they are named for, the numbered cursors are the program's own
// pictures, and a free leaves nothing behind.
#include "songsmith/base/ui/app_resources.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "testsupport/widget_png.h"

namespace {

// WCAG's relative luminance of a colour, 0 (black) to 1 (white).
double Luminance(const QColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// WCAG's contrast ratio between two colours, 1 to 21.
double Contrast(const QColor& a, const QColor& b) {
    const double lighter = std::max(Luminance(a), Luminance(b));
    const double darker = std::min(Luminance(a), Luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

// Each colour is what its name says (written blue-first, a colour read the
// wrong way round turns amber into sky blue), no two are alike, and text on
// each is readable: black on the light ones, white on the dark ones, at the
// 4.5 to 1 that WCAG asks of normal text.
TEST(AppResourcesTest, EachColourIsWhatItsNameSaysDistinctAndReadable) {
    ASSERT_TRUE(InitAppResources());
    const CAppResources& res = *AppResources();
    enum EHue { kGreyHue = -1, kAmberHue = 45, kPeachHue = 35, kBlueHue = 240 };
    const struct {
        EAppColor color;
        const char* name;
        EHue hue;
        bool dark;  // white text on it; black text otherwise
    } colours[] = {{EAppColor::kAmber, "amber", kAmberHue, false},
                   {EAppColor::kPeach, "peach", kPeachHue, false},
                   {EAppColor::kBlue, "blue", kBlueHue, true},
                   {EAppColor::kWhite, "white", kGreyHue, false},
                   {EAppColor::kPaleGrey, "pale grey", kGreyHue, false},
                   {EAppColor::kLightGrey, "light grey", kGreyHue, false},
                   {EAppColor::kGrey, "grey", kGreyHue, false},
                   {EAppColor::kBlack, "black", kGreyHue, true}};
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    for (std::size_t i = 0; i < std::size(colours); ++i) {
        const auto& c = colours[i];
        SCOPED_TRACE(c.name);
        const QColor colour = res.Color(c.color);
        if (c.hue == kGreyHue) {
            EXPECT_EQ(colour.hslSaturation(), 0) << "a grey has no hue";
        } else {
            EXPECT_NEAR(colour.hslHue(), c.hue, 15);
            EXPECT_GT(colour.hslSaturationF(), 0.9);
        }
        EXPECT_GE(Contrast(colour, c.dark ? white : black), 4.5);
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(colour, res.Color(colours[j].color)) << colours[j].name;
        // The greys are listed from the lightest down.
        if (i > 0 && c.hue == kGreyHue && colours[i - 1].hue == kGreyHue) {
            EXPECT_LT(colour.lightness(), res.Color(colours[i - 1].color).lightness()) << colours[i - 1].name;
        }
    }
    EXPECT_EQ(res.Color(EAppColor::kWhite), white);
    EXPECT_EQ(res.Color(EAppColor::kBlack), black);
    // The peach is the lighter, softer amber.
    EXPECT_GT(res.Color(EAppColor::kPeach).lightness(), res.Color(EAppColor::kAmber).lightness());
    EXPECT_EQ(res.Color(EAppColor::kActiveCaption),
              QApplication::palette().color(QPalette::Active, QPalette::Highlight));
    // The pens draw in the colours of their names, one pixel wide.
    EXPECT_EQ(res.BluePen().color(), res.Color(EAppColor::kBlue));
    EXPECT_EQ(res.WhitePen().color(), white);
    EXPECT_EQ(res.BluePen().width(), 1);
    EXPECT_EQ(res.WhitePen().width(), 1);
    EXPECT_EQ(res.NormalFont(), QApplication::font());
    FreeAppResources();
    EXPECT_EQ(AppResources(), nullptr);
}

TEST(AppResourcesTest, TheNumberedCursorsAreTheProgramsOwnPictures) {
    ASSERT_TRUE(InitAppResources());
    const CAppResources& res = *AppResources();
    EXPECT_EQ(res.ArrowCursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(res.WaitCursor().shape(), Qt::WaitCursor);
    for (int number : {kCursorHand, kCursorLink, kCursorBusy, kCursorPlaySong, kCursorStopSong,
                       kCursorDragSong}) {
        const QCursor& cursor = res.Cursor(number);
        ASSERT_EQ(cursor.shape(), Qt::BitmapCursor) << number;
        const QPixmap picture = cursor.pixmap();
        ASSERT_FALSE(picture.isNull()) << number;
        EXPECT_TRUE(QRect(QPoint(0, 0), picture.size()).contains(cursor.hotSpot())) << number;
        QLabel label;
        label.setStyleSheet("background: #d0d8e0");
        label.setPixmap(picture.scaled(picture.size() * 2));
        testsupport::SaveWidgetPng(&label, QStringLiteral("cursor_%1").arg(number));
    }
    EXPECT_NE(res.Cursor(kCursorPlaySong).pixmap().toImage(),
              res.Cursor(kCursorStopSong).pixmap().toImage());
    EXPECT_EQ(res.Cursor(999).shape(), Qt::ArrowCursor);
    FreeAppResources();
}

}  // namespace
