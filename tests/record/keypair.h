#pragma once
// A key pair made for one test, in a folder of its own that goes with it.

#include "sealing.h"

#include <QTemporaryDir>
#include <QTest>

struct KeyPair
{
    QTemporaryDir folder;
    QString secret = folder.filePath(QStringLiteral("key"));
    QString pub = secret + QLatin1String(Sealing::PublicSuffix);
    KeyPair() { QVERIFY(Sealing::makeKeyPair(secret).isEmpty()); }
    Sealing::PublicKey publicKey() const
    {
        QString problem;
        return Sealing::readPublicKey(pub, &problem).value();
    }
    Sealing::SecretKey secretKey() const
    {
        QString problem;
        return std::move(Sealing::readSecretKey(secret, &problem).value());
    }
};
