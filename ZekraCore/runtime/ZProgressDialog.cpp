/*
 * Passes no parent and the tool window type to QProgressDialog.
 */
#include "runtime/ZProgressDialog.h"

ZProgressDialog::ZProgressDialog() : QProgressDialog(nullptr, Qt::Tool) { }
ZProgressDialog::~ZProgressDialog() = default;
