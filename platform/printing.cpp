#include "printing.h"

#include "sheeteditor.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

PrintResult printOnDefaultPrinter(const SheetEditor &editor, const QString &title)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return PrintResult::NoPrinter;
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(title);
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    // A font sized in pixels would be laid out in the printer's dots and come out minute, so it
    // is printed at the size it has on screen.
    QFont font = editor.font();
    if (font.pixelSize() > 0)
        font.setPointSizeF(font.pixelSize() * 72.0 / editor.logicalDpiY());
    QTextDocument document;
    document.setDefaultFont(font);
    document.setPlainText(editor.toPlainText());
    document.print(&printer);
    return printer.printerState() == QPrinter::Error ? PrintResult::Failed : PrintResult::Printed;
}
