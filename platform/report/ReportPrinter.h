#pragma once

class QWidget;

namespace velora::report {

class Report;

// The prepared pages on paper: to the report's printer without a dialog (or with the system's
// print dialog when the report asks for one). Throws with a message that names the printer when
// it is not installed or refuses the job.
void Print(const Report& report, QWidget* dialogParent = nullptr);

// The prepared pages in a preview window, modal: zoom, page by page, and print.
void ShowPreview(const Report& report, QWidget* parent);

}  // namespace velora::report
