// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace melvora {

enum class MessageKind { Error, Plain };

// The application's standard error box: stop icon, OK, the program's caption, and a period
// added when the message lacks one.
void showErrorBox(QWidget *parent, const QString &message);
// A plain message: the text and OK, no icon.
void showMessage(QWidget *parent, const QString &text);

// Tests route messages here instead of opening modal boxes; an empty sink restores the boxes.
using MessageSink = std::function<void(MessageKind, const QString &)>;
void setMessageSink(MessageSink sink);

} // namespace melvora
