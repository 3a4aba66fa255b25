#pragma once

#include <QString>

namespace nestry {

// The two key filters of the number fields. A key that passes returns false and goes on to
// the field; any other key beeps and returns true, so the field never sees it. They judge
// single keys only: pasted text and a second decimal point are left to Calculate.

// Digits, the decimal point, Backspace, Tab, Left and Right.
bool decimalKeyFilter(const QString& key);

// The same without the decimal point.
bool wholeNumberKeyFilter(const QString& key);

}  // namespace nestry
