/*
 * Writes pictures of GUI tests as PNG files into the test-output folder. SaveWidgetPng lays out
 * and renders a widget, then hands the image to SaveImagePng; any failure is a non-fatal test
 * failure with an empty path returned.
 */
#include "testsupport/widget_png.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <gtest/gtest.h>

namespace testsupport {

QString TestOutputFolder() { return QStringLiteral(TRACKPRESS_TEST_OUTPUT_DIR); }

QString SaveWidgetPng(QWidget* widget, const QString& name) {
    if (widget == nullptr || !QDir().mkpath(TestOutputFolder())) {
        ADD_FAILURE() << "no picture of " << name.toStdString();
        return {};
    }
    widget->ensurePolished();
    // Pending layout requests would otherwise be drawn with the old sizes.
    QApplication::processEvents();
    return SaveImagePng(widget->grab().toImage(), name);
}

QString SaveImagePng(const QImage& image, const QString& name) {
    const QString path = TestOutputFolder() + "/" + name + ".png";
    // The folder is made here too, because callers may reach this function without going through
    // SaveWidgetPng.
    if (!QDir().mkpath(TestOutputFolder()) || !image.save(path, "PNG")) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return {};
    }
    return path;
}

}  // namespace testsupport
