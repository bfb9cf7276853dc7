#include "app/QtPrompter.h"

#include <gtest/gtest.h>

TEST(QtPrompterTest, FiltersBecomeNameFilters)
{
    EXPECT_EQ(QtPrompter::NameFilters("Vortisan Project Files (*.vsx, *.vsp)|*.vsx;*.vsp"),
              QStringList{QStringLiteral("Vortisan Project Files (*.vsx, *.vsp) (*.vsx *.vsp)")});
    EXPECT_EQ(
        QtPrompter::NameFilters("JPeg image (*.jpg)|*.jpg|Bitmap image (*.bmp)|*.bmp"),
        (QStringList{QStringLiteral("JPeg image (*.jpg) (*.jpg)"), QStringLiteral("Bitmap image (*.bmp) (*.bmp)")}));
    EXPECT_TRUE(QtPrompter::NameFilters("").isEmpty());
}
