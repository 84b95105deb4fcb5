/*
 * Shows a message box through the backend and runs a nested message loop until the session is
 * done, while OwnerDisabled covers the owner for that scope.
 */
#include "platform/user/user_internal.h"

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) {
    platform::Backend& backend = platform::CurrentBackend();
    platform::ModalSession session;
    {
        user_internal::OwnerDisabled modal(owner);
        backend.OpenMessageBox(session, owner, text != nullptr ? text : "", caption != nullptr ? caption : "Error", flags);
        user_internal::RunModalLoop([&session] { return session.done; },
                                    [&session] {
                                        session.done = true;
                                        session.result = IDOK;  // as its close button
                                    });
        backend.CloseModal(session);
    }
    // A WM_QUIT ends the loop with the session still open; the result is then 0.
    return session.done ? session.result : 0;
}
