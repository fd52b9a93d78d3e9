#include "Platform.h"

#include <QApplication>
#include <QPalette>
#include <QProcess>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>
#include <QtEndian>

#include <cmath>

namespace Tone {

void play(int frequencyHz, int durationMs)
{
    const QString player = QStandardPaths::findExecutable(QStringLiteral("aplay"));
    if (player.isEmpty())
        return;
    // 16-bit mono PCM in a WAV container, fed to the player on its input.
    constexpr int rate = 22050;
    const int samples = rate * durationMs / 1000;
    QByteArray wav(44 + samples * 2, '\0');
    char *p = wav.data();
    auto put32 = [](char *at, quint32 v) { qToLittleEndian(v, at); };
    auto put16 = [](char *at, quint16 v) { qToLittleEndian(v, at); };
    memcpy(p, "RIFF", 4);
    put32(p + 4, quint32(wav.size() - 8));
    memcpy(p + 8, "WAVEfmt ", 8);
    put32(p + 16, 16);
    put16(p + 20, 1);
    put16(p + 22, 1);
    put32(p + 24, rate);
    put32(p + 28, rate * 2);
    put16(p + 32, 2);
    put16(p + 34, 16);
    memcpy(p + 36, "data", 4);
    put32(p + 40, quint32(samples * 2));
    for (int i = 0; i < samples; ++i)
        put16(p + 44 + i * 2, quint16(qint16(8000 * std::sin(2 * M_PI * frequencyHz * i / rate))));

    auto *process = new QProcess(qApp);
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::errorOccurred, process, &QObject::deleteLater);
    process->start(player, {QStringLiteral("-q"), QStringLiteral("-")});
    process->write(wav);
    process->closeWriteChannel();
}

} // namespace Tone

namespace Style {

bool apply(const QString &name)
{
    if (name != QLatin1String("Obsidian"))
        return false;
    QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    if (!fusion)
        return false;
    fusion->setObjectName(name);
    QApplication::setStyle(fusion);

    QPalette p;
    const QColor window(0x2b, 0x2e, 0x33);
    const QColor base(0x1f, 0x21, 0x25);
    const QColor text(0xe6, 0xe8, 0xeb);
    const QColor accent(0x3d, 0x8e, 0xd8);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window.lighter(110));
    p.setColor(QPalette::ToolTipBase, QColor(0x38, 0x3c, 0x43));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3a, 0x3e, 0x45));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, accent.lighter(120));
    p.setColor(QPalette::PlaceholderText, text.darker(160));
    p.setColor(QPalette::Light, window.lighter(150));
    p.setColor(QPalette::Midlight, window.lighter(125));
    p.setColor(QPalette::Mid, window.darker(120));
    p.setColor(QPalette::Dark, QColor(0x16, 0x18, 0x1b));
    p.setColor(QPalette::Shadow, Qt::black);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, text.darker(190));
    QApplication::setPalette(p);
    return true;
}

} // namespace Style
