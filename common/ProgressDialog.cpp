/*
 * Keeps position, range and text in the object and passes each change on to the window when there
 * is one, so the getters answer alike with and without a window.
 */
#include "common/ProgressDialog.h"

#include <algorithm>
#include <cstdio>

#include "common/Catalogue.h"
#include "common/CatalogueMessageNumbers.h"
#include "platform/MessageBox.h"
#include "platform/ProgressWindow.h"
#include "platform/Window.h"

namespace {
constexpr int kMostSteps = 65535;
}

ProgressDialog::ProgressDialog(HWND parent) : m_caption(theCatalogue().Get("system_title", systemTitleCaption)) {
    if (platform::SystemWindow::IsWindow(parent) && !platform::IsHeadless())
        m_window = platform::ProgressWindow::Create(parent, m_caption);
    if (m_window)
        m_window->SetProgress(m_position, m_range);
}

// Defined here because the unique_ptr's deleter needs the complete ProgressWindow, which the
// header only declares.
ProgressDialog::~ProgressDialog() = default;

void ProgressDialog::SetRange(int steps) {
    m_range = std::clamp(steps, 0, kMostSteps);
    m_position = 0;
    if (m_window)
        m_window->SetProgress(m_position, m_range);
}

void ProgressDialog::Step() {
    // Stops at the end: at 100 of 100, another step gives min(101, 100) = 100.
    m_position = std::min(m_position + 1, m_range);
    if (m_window)
        m_window->SetProgress(m_position, m_range);
}

void ProgressDialog::SetText(const std::string& text) {
    m_text = text;
    if (m_window)
        m_window->SetText(text);
    else if (!text.empty())
        std::fprintf(stderr, "%s: %s\n", m_caption.c_str(), text.c_str());
}
