#include "KeyFilters.h"

#include "Application.h"
#include "Keys.h"

namespace nestry {

namespace {

bool filterKey(const QString& key, bool decimalPoint) {
    const int code = toolkit::Asc(key);
    const bool digit = code >= '0' && code <= '9';
    const bool editing =
        code == toolkit::Asc(toolkit::Key::Backspace) || code == toolkit::Asc(toolkit::Key::Tab) ||
        code == toolkit::Asc(toolkit::Key::Left) || code == toolkit::Asc(toolkit::Key::Right);
    if (digit || editing || (decimalPoint && code == '.')) {
        return false;
    }
    toolkit::Beep();
    return true;
}

}  // namespace

bool decimalKeyFilter(const QString& key) {
    return filterKey(key, true);
}

bool wholeNumberKeyFilter(const QString& key) {
    return filterKey(key, false);
}

}  // namespace nestry
