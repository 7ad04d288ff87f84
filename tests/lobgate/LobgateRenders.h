#pragma once
// Where the launcher's tests put the pictures of its windows: one PNG per window
// state under tests/lobgate/renders/ in the build folder, to be looked at.

#include <QDir>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace lobgatetest {

inline void render(QWidget *window, const QString &name)
{
    const QString folder = QStringLiteral(LOBPRESS_BINARY_DIR "/tests/lobgate/renders");
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/") + name + QStringLiteral(".png")))
        << name.toStdString();
}

} // namespace lobgatetest
