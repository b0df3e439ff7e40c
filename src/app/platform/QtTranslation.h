// Qt's own texts (the file dialog's columns, the print and font dialogs, the
// context menus of edit fields) in the user's language. The program's own
// texts are set explicitly in both languages and do not pass through it.
#pragma once

#include <QTranslator>

namespace zerevuviv {

class TQtTranslation {
 public:
  // In Chinese, Qt's simplified Chinese translation from Qt's translations
  // folder, installed into the running application for this object's life.
  // English is Qt's own language: nothing is installed. A missing
  // translation file leaves Qt in English, silently: nothing the user
  // needs depends on it.
  explicit TQtTranslation(bool chinese);
  ~TQtTranslation();
  TQtTranslation(const TQtTranslation&) = delete;
  TQtTranslation& operator=(const TQtTranslation&) = delete;

  bool Installed() const { return installed_; }

 private:
  QTranslator translator_;
  bool installed_ = false;
};

}  // namespace zerevuviv
