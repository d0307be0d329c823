// SPDX-License-Identifier: GPL-3.0-or-later
// The completion list of typed paths, the same for every path field.
#pragma once

class QAbstractItemModel;
class QCompleter;
class QWidget;

/**
 * Gives a line edit or an editable combo box a case-sensitive completion list from model. A click outside the
 * open list closes it and also reaches what it was aimed at (a radio button, a command), as if no list had been
 * open. The completer belongs to the field.
 */
QCompleter* SetPathCompleter(QWidget* field, QAbstractItemModel* model);
