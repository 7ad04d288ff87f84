#pragma once
// What the tests of the destination windows' views share: each window's picture in
// the build folder, and a field's text replaced as a user types it.

#include "support/FieldTesting.h"

#include <QDir>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace windowtest {

/// Saves the window's picture as tests/lobwire/renders/NAME.png in the build folder.
inline void render(QWidget *window, const QString &name)
{
    const QString folder = QStringLiteral(LOBPRESS_BINARY_DIR "/tests/lobwire/renders");
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().save(folder + u'/' + name + QStringLiteral(".png")));
}

/// Replaces the field's text by typing, one key per character.
inline void typeInto(QLineEdit *field, const QString &text)
{
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    fieldtest::typeText(field, text);
}

} // namespace windowtest
