/*
 * Counts progress steps within a clamped range and prints each non-empty text to stderr after the
 * catalogue's caption.
 */
#include "app/ProgressDialog.h"

#include <algorithm>
#include <cstdio>

#include "common/Catalogue.h"

ProgressDialog::ProgressDialog(HWND) : m_caption(theCatalogue().Get("system_title", 0)) {}

ProgressDialog::~ProgressDialog() = default;

void ProgressDialog::SetRange(int steps) {
    m_range = std::clamp(steps, 0, 65535);
    m_position = 0;
}

// Steps beyond the range leave the position at its end.
void ProgressDialog::Step() { m_position = std::min(m_position + 1, m_range); }

void ProgressDialog::SetText(const std::string& text) {
    m_text = text;
    if (!text.empty()) std::fprintf(stderr, "%s: %s\n", m_caption.c_str(), text.c_str());
}
