#pragma once
// CEvaluationDialog: the welcome window (template 6006), modeless, that
// points a new user to the feature presentation, the getting-started guide,
// the help file, the web site and the support address, and holds the box
// that keeps it from showing at load (the command handler's start-up flag,
// saved with the plug-in's settings).
//
// Each document opens only when it is there: paths are the plug-in folder's
// "FeaturePresentation/KestrovaFeaturePresentation.htm" and
// "Tutorials/KestrovaGSG.pdf", and the help file. The web site and the
// support address are strings 62103 and 62627, opened only as an https and a
// mailto: address. The object is made with new and deletes itself with its
// window.

#include "platform/mfc/CButton.h"
#include "platform/mfc/CDialog.h"

class CEvaluationDialog : public CDialog {
public:
    explicit CEvaluationDialog(CWnd* parent = nullptr);
    ~CEvaluationDialog() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    // Closing the window (Escape, the system menu's Close, Enter) destroys it, and with it the object: a
    // modeless window that only hid would stay for the rest of the session.
    void OnOK() override;
    void OnCancel() override;

    void OnFeaturePresentation();
    void OnGettingStarted();
    void OnOnlineHelp();
    void OnWebSite();
    void OnMailTo();
    void OnDoNotShow();

    CButton m_picture; // the banner, button 6037

protected:
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    HICON m_banner = nullptr; // the banner's icon, which the button shows; destroyed with the object
};
