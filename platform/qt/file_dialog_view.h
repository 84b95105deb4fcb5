// Inside platform/qt/: what the program's open and save dialogs show, on top of Qt's own
// (non-native) file dialog.
#pragma once

#include <string>
#include <utility>
#include <vector>

class QFileDialog;
class QWidget;

namespace qtbackend {

// The filters as the program gives them (description, patterns "*.a;*.b"), the `index`th chosen:
// each labelled with its description ("Flic Files (*.fl*)"), files shown as
// platform::FileFilterMatches says, folders always.
void ApplyFilters(QFileDialog* dialog, const std::vector<std::pair<std::string, std::string>>& filters, int index);
// A size at which the name, size, type and date columns can be read, within the screen.
void SizeToRead(QFileDialog* dialog);
// Closes the pop-ups still open (the file-name completion list, a combo box's list): they are
// windows of their own that would stay up after the dialog, holding keyboard and pointer.
void ClosePopups();

}  // namespace qtbackend
