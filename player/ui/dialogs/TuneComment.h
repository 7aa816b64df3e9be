// The comment of one library tune, edited in the comment dialog: a tune without an attribute
// record gets an empty one first, the dialog shows the tune's tags and edits the record in the
// store; the record reaches the attribute file when the player closes. Qt thread only.
#pragma once

#include <QString>

class GlobalObj;
class QWidget;

// Runs the comment dialog for the tune at `path` modally, with the owner's dialog-open flag set
// for its time, over the owner's attribute store. Nothing happens (false) for a tune outside the
// in-memory library. True when the dialog was accepted.
bool editTuneComment(GlobalObj& global, const QString& path, QWidget* parent);
