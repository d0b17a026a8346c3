#pragma once
// Qt's own texts in German: the standard dialogs (folder chooser, open and
// save, font, colour), their buttons and labels, and the edit menus of text
// fields. The whole user interface is German, so this does not follow the
// user's locale. QtView installs it when it is made, so that every program
// with windows gets it once, after its QApplication exists.
//
// User-interface thread only.

namespace qb {

// Loads Qt's German translation ("qtbase_de" from Qt's translations folder)
// into the running application, once per application. False when the file is
// not installed (Qt's English texts stay) or no application exists yet.
bool useGermanQtTexts();

}  // namespace qb
