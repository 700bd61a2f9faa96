// QIRN-WOSK: administers the managerial-skills self-assessment to one respondent at a time, on a
// workstation it takes over while it runs.

#include "aboutbox.h"
#include "mainwindow.h"
#include "workstation.h"

#include <QApplication>
#include <QPixmapCache>

int main(int argc, char *argv[])
{
    Platform::prepareProcess();

    QApplication app(argc, argv);
    Platform::finishPreparation();
    QApplication::setApplicationName(QStringLiteral("QIRN-WOSK"));
    // The style keeps every control image it draws, up to 10 MiB; the window's few controls
    // redraw from a quarter of a megabyte as fast (bench/), and the program stays a megabyte
    // smaller.
    QPixmapCache::setCacheLimit(256);

    const std::unique_ptr<Platform::Workstation> workstation = Platform::createWorkstation();
    int result = 0;
    {
        TForm1 form(*workstation);
        // The hidden About box is built when the operator first opens it: building it with its
        // fonts and images would delay the window's first appearance, and nobody sees it before.
        std::unique_ptr<TAboutBox> aboutBox;
        form.setAboutBoxBuilder([&form, &aboutBox] {
            aboutBox = std::make_unique<TAboutBox>(&form, &form);
            return aboutBox.get();
        });
        Platform::onTerminationRequest([&form] { form.close(); });

        form.showMaximized();
        result = QApplication::exec();
    }
    workstation->restore();
    return result;
}
