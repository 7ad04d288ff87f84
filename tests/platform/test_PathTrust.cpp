// The trust rule for files we run or load: owned by the installing user or root,
// writable by nobody else.

#include "TestEnvironment.h"
#include "platform/PathTrust.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(PathTrustTest, OwnerAndModeDecide)
{
    // Files created below belong to the effective user, so this is the owner the checks expect.
    const uid_t me = ::geteuid();
    constexpr uid_t kSomeoneElse = 65534;
    const struct
    {
        const char *name;
        mode_t mode;
        bool givenAway; ///< owned by kSomeoneElse (only root can give a file away)
        uid_t installingUser;
        const char *refusal; ///< empty: trusted
    } cases[] = {
        {"mine, writable by me alone", 0755, false, me, ""},
        {"mine, read-only", 0444, false, me, ""},
        {"writable by the group", 0775, false, me, "is writable by other users (mode 0775)"},
        {"writable by others", 0646, false, me, "is writable by other users (mode 0646)"},
        {"owned by someone else", 0755, true, me, "is owned by user 65534"},
        {"owned by root for another installing user", 0755, false, me + 1,
         me == 0 ? "" : "neither the installing user"},
    };
    const QString folder = testenv::freshDirectory(QStringLiteral("trust"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.givenAway && me != 0)
            continue;
        // The case name becomes the file name, so it must be unique and contain no slash.
        const QString path = folder + QStringLiteral("/") + QString::fromLatin1(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        // Set explicitly because the umask trims the mode of a new file: under 022, a mode of 0775
        // would end up as 0755.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.mode), 0);
        if (c.givenAway) {
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kSomeoneElse, kSomeoneElse), 0);
        }
        const std::optional<QString> reason = platform::untrustedPathReason(path, c.installingUser);
        if (*c.refusal == '\0') {
            // The text after << is built only when the check fails, so an empty reason is not
            // dereferenced.
            EXPECT_FALSE(reason) << reason->toStdString();
        } else {
            ASSERT_TRUE(reason);
            EXPECT_TRUE(reason->contains(QString::fromLatin1(c.refusal))) << reason->toStdString();
        }
        EXPECT_EQ(platform::ownerOfPath(path), c.givenAway ? kSomeoneElse : me);
    }
    // A path that cannot be examined yields a reason, not acceptance, and it has no owner to
    // report.
    EXPECT_TRUE(platform::untrustedPathReason(folder + QStringLiteral("/missing"), me)
                    ->contains(QStringLiteral("cannot be examined")));
    EXPECT_FALSE(platform::ownerOfPath(folder + QStringLiteral("/missing")));
}

} // namespace
