#pragma once

#include <QString>

class SheetEditor;

enum class PrintResult { Printed, NoPrinter, Failed };

// Prints the editor's whole text in its font on the default printer, as one job with the given
// title, over as many pages as it needs, without a dialog.
PrintResult printOnDefaultPrinter(const SheetEditor &editor, const QString &title);
