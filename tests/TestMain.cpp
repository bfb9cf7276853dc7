#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv)
{
    // Numbers in files and channels always use the point; tests must not depend on the host locale.
    std::setlocale(LC_NUMERIC, "C");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
