#include "operatorconsole.h"

#include <cstdio>
#include <cstdlib>

namespace Platform {

QStringList commandLineArguments(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

void tellOperator(const QString &text, OperatorMessage kind)
{
    std::FILE *stream = kind == OperatorMessage::Problem ? stderr : stdout;
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    if (!text.endsWith(QLatin1Char('\n')))
        std::fputc('\n', stream);
    std::fflush(stream);
}

void prepareWindowlessProcess()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

void endWindowlessProcess(int) {}

} // namespace Platform
