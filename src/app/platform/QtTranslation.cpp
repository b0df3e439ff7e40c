/*
 * Loads Qt's Chinese texts and registers them with the application, which must already exist, for
 * as long as the object lives.
 */
#include "platform/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace zerevuviv {

TQtTranslation::TQtTranslation(bool chinese) {
  if (!chinese) return;
  const QLocale simplifiedChinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
  if (!translator_.load(simplifiedChinese, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return;
  installed_ = QCoreApplication::installTranslator(&translator_);
}

TQtTranslation::~TQtTranslation() {
  // The application holds only a pointer to translator_, so it must let go before that member is
  // destroyed.
  if (installed_) QCoreApplication::removeTranslator(&translator_);
}

}  // namespace zerevuviv
