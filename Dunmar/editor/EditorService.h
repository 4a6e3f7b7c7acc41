#pragma once

class EditorCommands;

// What the controller asks of the code editor beyond making, opening and saving editor tabs: the
// commands behind the header's preview button and the footer's print and format buttons. Each acts
// on the tab on show and does nothing where it does not apply.
class EditorService {
public:
    virtual ~EditorService() = default;

    // Whether editor tab `index` offers a preview of its file (the header shows the button then).
    virtual bool isTabPreviewable(int index) const = 0;
    virtual void togglePreview() = 0;
    virtual void printCurrentTab() = 0;
    virtual void formatCurrentDocument() = 0;
    // The commands behind these (tests reach their settings through it).
    virtual EditorCommands* commands() = 0;
};
