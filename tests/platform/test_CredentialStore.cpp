#include "platform/CredentialStore.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(CredentialStore, StoreFindReplaceRemove)
{
    if (!credentials::isAvailable())
        GTEST_SKIP() << "no Secret Service on the session bus (run under scripts/with-session-bus.sh)";
    const credentials::Attributes id{{QStringLiteral("list"), QStringLiteral("destinations_http")},
                                     {QStringLiteral("server"), QStringLiteral("127.0.0.1")}};
    ASSERT_EQ(credentials::store(id, QStringLiteral("test"), QStringLiteral("s3cret é")), credentials::Status::Ok);
    EXPECT_EQ(credentials::find(id).value_or(QString()), QStringLiteral("s3cret é"));
    ASSERT_EQ(credentials::store(id, QStringLiteral("test"), QStringLiteral("new")), credentials::Status::Ok);
    EXPECT_EQ(credentials::find(id).value_or(QString()), QStringLiteral("new"));

    credentials::Attributes other = id;
    other[QStringLiteral("server")] = QStringLiteral("127.0.0.2");
    credentials::Status status{};
    EXPECT_FALSE(credentials::find(other, &status));
    EXPECT_EQ(status, credentials::Status::NotFound);

    EXPECT_EQ(credentials::remove(id), credentials::Status::Ok);
    EXPECT_EQ(credentials::remove(id), credentials::Status::NotFound);
    EXPECT_FALSE(credentials::find(id));
}
