/*
 * Runs the open and save file dialogs. The caller's OPENFILENAME is turned into a backend request,
 * a nested message loop runs until the session is done, and the chosen path is written back into
 * the caller's buffers. On cancel, quit or a path that is too long the caller's structure is left
 * untouched.
 */
#include <cstring>

#include "platform/user/user_internal.h"

namespace {

// The filter is pairs of zero-ended texts (description, patterns) closed by an empty one.
std::vector<std::pair<std::string, std::string>> FilterPairs(LPCSTR filter) {
    // "Text\0*.txt\0\0" gives the one pair ("Text", "*.txt"): each step skips a text and its zero,
    // and the empty text ends the loop. A null filter gives no pairs.
    std::vector<std::pair<std::string, std::string>> pairs;
    while (filter != nullptr && *filter != '\0') {
        std::string description = filter;
        filter += description.size() + 1;
        std::string patterns = filter;
        filter += patterns.size() + 1;
        pairs.emplace_back(std::move(description), std::move(patterns));
    }
    return pairs;
}

platform::FileDialogRequest RequestFrom(const OPENFILENAME& ofn) {
    platform::FileDialogRequest request;
    request.owner = ofn.hwndOwner;
    request.filters = FilterPairs(ofn.lpstrFilter);
    // The caller counts filters from 1 and the request from 0, so 2 becomes 1; 0 falls back to the
    // first.
    request.filterIndex = ofn.nFilterIndex > 0 ? static_cast<int>(ofn.nFilterIndex) - 1 : 0;
    request.initialDir = ofn.lpstrInitialDir != nullptr ? ofn.lpstrInitialDir : "";
    // The length is bounded by the buffer size, so a buffer without a closing zero is not read
    // past its end.
    request.initialName.assign(ofn.lpstrFile, strnlen(ofn.lpstrFile, ofn.nMaxFile));
    request.title = ofn.lpstrTitle != nullptr ? ofn.lpstrTitle : "";
    request.flags = ofn.Flags;
    request.defaultExtension = ofn.lpstrDefExt != nullptr ? ofn.lpstrDefExt : "";
    return request;
}

void StoreChoice(OPENFILENAME& ofn, const std::string& path) {
    // Needs path.size() < nMaxFile, which RunFileDialog checks first; the extra byte is the
    // closing zero.
    std::memcpy(ofn.lpstrFile, path.c_str(), path.size() + 1);
    std::size_t slash = path.rfind('/');
    std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = path.rfind('.');
    ofn.nFileOffset = static_cast<UINT>(nameStart);
    // A dot counts only within the file name. "/a.b/notes.txt" gives name offset 5 and extension
    // offset 11; "/a.b/notes" has its last dot in the folder, so the extension offset is the
    // path's length, 10.
    ofn.nFileExtension = static_cast<UINT>(dot != std::string::npos && dot >= nameStart ? dot + 1 : path.size());
    if (ofn.lpstrFileTitle != nullptr && ofn.nMaxFileTitle > 0) {
        // Unlike the path, the title is cut to fit, with one byte left for the closing zero.
        std::string title = path.substr(nameStart, ofn.nMaxFileTitle - 1);
        std::memcpy(ofn.lpstrFileTitle, title.c_str(), title.size() + 1);
    }
}

BOOL RunFileDialog(OPENFILENAME* ofn, bool save) {
    if (ofn == nullptr || ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) return FALSE;
    platform::Backend& backend = platform::CurrentBackend();
    platform::ModalSession session;
    {
        user_internal::OwnerDisabled modal(ofn->hwndOwner);
        platform::FileDialogRequest request = RequestFrom(*ofn);
        request.save = save;
        backend.OpenFileDialog(session, request);
        user_internal::RunModalLoop([&session] { return session.done; },
                                    [&session] {
                                        session.done = true;
                                        session.result = 0;
                                    });
        backend.CloseModal(session);
    }
    // A path that does not fit the caller's buffer is refused rather than cut short.
    if (!session.done || session.result == 0 || session.path.empty() || session.path.size() >= ofn->nMaxFile)
        return FALSE;
    StoreChoice(*ofn, session.path);
    // An index outside the caller's filters leaves nFilterIndex as it was.
    if (session.filterIndex >= 0 && static_cast<std::size_t>(session.filterIndex) < FilterPairs(ofn->lpstrFilter).size())
        ofn->nFilterIndex = static_cast<DWORD>(session.filterIndex) + 1;
    return TRUE;
}

}  // namespace

BOOL GetOpenFileName(OPENFILENAME* ofn) { return RunFileDialog(ofn, false); }
BOOL GetSaveFileName(OPENFILENAME* ofn) { return RunFileDialog(ofn, true); }
