#include "core/publish/mqtttarget.h"

#include <gtest/gtest.h>

TEST(MqttTarget, BrokerAddresses)
{
    struct Case {
        const char* url;
        const char* host;
        int port; // Port(): the default filled in
        bool tls;
        const char* user;
        const char* password;
        const char* prefix;
        const char* error; // part of the message; null when it parses
    };
    const Case cases[] = {
        {"mqtt://broker.lab/site/lab", "broker.lab", 1883, false, "", "", "site/lab", nullptr},
        {"mqtts://broker.lab:8884/lab/", "broker.lab", 8884, true, "", "", "lab", nullptr},
        {"MQTTS://broker.lab/lab", "broker.lab", 8883, true, "", "", "lab", nullptr},
        {"mqtt://ann:s%40cr%2Ft@10.0.0.5:1884/lab", "10.0.0.5", 1884, false, "ann", "s@cr/t", "lab", nullptr},
        {"mqtt://ann@host/lab", "host", 1883, false, "ann", "", "lab", nullptr},
        {"mqtt://[::1]:1999/lab", "::1", 1999, false, "", "", "lab", nullptr},
        {"mqtt://host", "host", 1883, false, "", "", "", nullptr},
        {"http://host/lab", "", 0, false, "", "", "", "no broker address"},
        {"mqtt://host:0/lab", "", 0, false, "", "", "", "not a number from 1 to 65535"},
        {"mqtt://host:70000/lab", "", 0, false, "", "", "", "not a number from 1 to 65535"},
        {"mqtt://host:/lab", "", 0, false, "", "", "", "no port"},
        {"mqtt:///lab", "", 0, false, "", "", "", "no broker host"},
        {"mqtt://:pw@host/lab", "", 0, false, "", "", "", "without a user"},
        {"mqtt://host/lab/+/x", "", 0, false, "", "", "", "'+', '#'"},
        {"mqtt://host/lab//x", "", 0, false, "", "", "", "empty level"},
        {"mqtt://::1/lab", "", 0, false, "", "", "", "in brackets"},
    };
    for (const Case& c : cases) {
        MqttTarget t;
        QString error;
        const bool ok = ParseMqttUrl(QLatin1String(c.url), t, &error);
        EXPECT_EQ(ok, c.error == nullptr) << c.url << ": " << error.toStdString();
        if (!ok) {
            EXPECT_TRUE(error.contains(QLatin1String(c.error))) << c.url << ": " << error.toStdString();
            continue;
        }
        EXPECT_EQ(t.host, QLatin1String(c.host)) << c.url;
        EXPECT_EQ(t.Port(), c.port) << c.url;
        EXPECT_EQ(t.tls, c.tls) << c.url;
        EXPECT_EQ(t.user, QLatin1String(c.user)) << c.url;
        EXPECT_EQ(t.password, QLatin1String(c.password)) << c.url;
        EXPECT_EQ(t.prefix, QLatin1String(c.prefix)) << c.url;
    }
}

TEST(MqttTarget, TopicsAndBenchNames)
{
    MqttTarget t;
    ASSERT_TRUE(ParseMqttUrl(QStringLiteral("mqtt://h/site/lab"), t, nullptr));
    t.bench = QStringLiteral("Pr\u00FCfstand 3");
    EXPECT_EQ(t.ReadingsTopic(), QByteArray("site/lab/Pr\xC3\xBC" "fstand 3/readings"));
    EXPECT_EQ(t.LastTopic(), QByteArray("site/lab/Pr\xC3\xBC" "fstand 3/last"));
    EXPECT_EQ(t.ValueTopic(12), QByteArray("site/lab/Pr\xC3\xBC" "fstand 3/12/value"));
    EXPECT_EQ(t.StatusTopic(), QByteArray("site/lab/Pr\xC3\xBC" "fstand 3/status"));
    t.prefix.clear();
    EXPECT_EQ(t.ReadingsTopic(), QByteArray("Pr\xC3\xBC" "fstand 3/readings"));

    for (const char* bad : {"", "  ", "a/b", "a+b", "a#", "tab\there"})
        EXPECT_FALSE(CheckBenchName(QString::fromUtf8(bad), nullptr)) << bad;
    EXPECT_FALSE(CheckBenchName(QString(65, QLatin1Char('x')), nullptr));
    EXPECT_TRUE(CheckBenchName(QString(64, QLatin1Char('x')), nullptr));
    EXPECT_TRUE(CheckBenchName(DefaultBenchName(), nullptr));

    // The window's settings: an empty bench is the computer's name.
    MqttSettings m;
    m.Broker = QStringLiteral("broker.lab:1999");
    m.Prefix = QStringLiteral("/lab/");
    m.User = QStringLiteral("ann");
    MqttTarget fromSettings;
    ASSERT_TRUE(TargetFromSettings(m, QStringLiteral("pw"), fromSettings, nullptr));
    EXPECT_EQ(fromSettings.Address(), QLatin1String("broker.lab:1999"));
    EXPECT_EQ(fromSettings.prefix, QLatin1String("lab"));
    EXPECT_EQ(fromSettings.bench, DefaultBenchName());
    EXPECT_EQ(fromSettings.password, QLatin1String("pw"));
    m.Bench = QStringLiteral("a/b");
    QString error;
    EXPECT_FALSE(TargetFromSettings(m, QString(), fromSettings, &error));
    EXPECT_TRUE(error.contains(QLatin1String("bench"))) << error.toStdString();
}
