#pragma once
// A refused entry: the warning is shown over the window that holds the field,
// with the field's tab page in front, and the focus goes back to the field
// when the warning is dismissed, so the user corrects it at once.
#include "platform/seams/Alert.h"

class QWidget;

namespace toolkit {

// Brings every tab page that holds `field` to the front.
void revealField(QWidget& field);

// Reveals `field`, runs `alert` and puts the focus back on `field` (its text
// selected). Without a field the alert alone is run.
void refuseField(QWidget* field, const seams::AlertText& alert);

}  // namespace toolkit
