// SPDX-License-Identifier: GPL-3.0-or-later
// main() for widget tests: GoogleTest inside one QApplication, on the offscreen platform unless
// the caller chose another (CTest's test discovery runs this too, without a display).
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
