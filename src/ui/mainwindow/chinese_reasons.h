#pragma once
// Reasons that reach a message box from the system or a parser come in
// English (the C library's error texts, the XML reader's messages). The
// window speaks Chinese: these functions put each known reason into Chinese
// and load the toolkit's own Chinese texts for its standard dialogs.

#include <QString>

class QCoreApplication;

namespace chinese_reasons {

// `message` with every known English reason replaced by its Chinese form.
QString translate(const QString &message);

// Installs the toolkit's Chinese translation (standard buttons, file
// dialogs); false when it is not installed, and the dialogs stay English.
bool installToolkitTranslation(QCoreApplication &app);

} // namespace chinese_reasons
