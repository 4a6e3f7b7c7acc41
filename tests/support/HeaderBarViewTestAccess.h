#pragma once

// The header's buttons and tab strip, which tests look at and press; the program reaches them only
// through the header's own operations. Only tests include this header.

#include "chrome/HeaderBarView.h"

class HeaderBarViewTestAccess {
public:
    explicit HeaderBarViewTestAccess(const HeaderBarView& header) : h_(header) {}

    const QList<QPointer<TabItemView>>& tabItems() const { return h_.tabItems_; }
    QWidget* tabContainer() const { return h_.tabContainer_; }
    HorizontalScrollArea* tabScrollView() const { return h_.tabScrollView_; }
    HoverButton* overflowLeft() const { return h_.overflowLeft_; }
    HoverButton* overflowRight() const { return h_.overflowRight_; }
    QLineEdit* editField() const { return h_.editField_; }
    std::optional<int> editingTabIndex() const { return h_.editingTabIndex_; }
    bool isDraggingTab() const { return h_.draggedTab_ != nullptr; }
    QList<int> dragSlotOrder() const { return h_.dragSlotOrder_; }
    int dragCurrentSlot() const { return h_.dragCurrentSlot_; }
    bool dropHighlight() const { return h_.dropHighlight_; }
    QMenu* newTabMenu() const { return h_.newTabMenu_; }
    HoverButton* addButton() const { return h_.addBtn_; }
    HoverButton* gitButton() const { return h_.gitBtn_; }
    HoverButton* webPickerButton() const { return h_.webPickerBtn_; }
    HoverButton* sshButton() const { return h_.sshBtn_; }
    SplitIconButton* splitVButton() const { return h_.splitVBtn_; }
    SplitIconButton* splitHButton() const { return h_.splitHBtn_; }
    SymbolHoverButton* micButton() const { return h_.micBtn_; }
    SymbolHoverButton* fileOpenButton() const { return h_.fileOpenBtn_; }
    SymbolHoverButton* fileSaveButton() const { return h_.fileSaveBtn_; }
    SymbolHoverButton* previewButton() const { return h_.previewBtn_; }
    // The tool buttons from left to right, shown or not.
    QList<QWidget*> toolButtons() const { return h_.toolButtons(); }

private:
    const HeaderBarView& h_;
};

// `internals(*header).addButton()`
inline HeaderBarViewTestAccess internals(const HeaderBarView& header) {
    return HeaderBarViewTestAccess(header);
}
