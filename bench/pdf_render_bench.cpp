// Drawing a print job as a PDF: the weekly report of a full league, twelve
// pages, against cairo drawing the same text without reading any codes.
//
// The job: 12 pages under the default printer profile, each the page header
// (week stamp in small print at 17 cpi, the bold title, the subscript
// association line), a bold and underlined section title, underlined column
// heads and 54 ranked rows of 80 columns (team, owner, points, money), every
// other page a wide table at 17 cpi; a form feed after each page.
//
// BM_RenderWeeklyReport: bytes -> pages -> PDF in memory (what every job's
// close does, without the file write).
// BM_ReadCodesOnly: bytes -> pages, no drawing.
// BM_CairoSameText: the job's printable text, line by line, drawn by cairo in
// one face at one size into a PDF: the floor the renderer stands on.
// At the end the ratio of the render's mean time to the floor's is printed.
#include <benchmark/benchmark.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "reports/pdf_render.h"
#include "reports/print_job.h"
#include "reports/printer_profile.h"
#include "reports/report_output.h"
#include "season/week.h"
#include "ui/cp437.h"

namespace {

constexpr int kPages = 12;

std::string weekly_report_job() {
    CurrentWeek = 7;
    printer_profile = default_printer_profile();
    char* buf = nullptr;
    std::size_t size = 0;
    std::FILE* f = open_memstream(&buf, &size);
    for (int page = 0; page < kPages; ++page) {
        print_page_header(f, 12);
        const bool wide = page % 2 == 1;
        send_code(f, printer_profile.bold_on);
        send_code(f, printer_profile.underline_on);
        std::fprintf(f, "%s CATEGORY %d - WEEK 7 RANKING\n", wide ? "WIDE" : "TEAM", page + 1);
        send_code(f, printer_profile.underline_off);
        send_code(f, printer_profile.bold_off);
        if (wide)
            send_code(f, printer_profile.pitch_17);
        send_code(f, printer_profile.underline_on);
        std::fprintf(f, "%-4s %-24s %-20s %8s %14s\n", "Rank", "Team", "Owner", "Points", "Money");
        send_code(f, printer_profile.underline_off);
        for (int row = 0; row < 54; ++row) {
            std::fprintf(f, "%4d %-24s %-20s %6d.%d %14s", row + 1,
                         ("Team number " + std::to_string(row + 1)).c_str(),
                         ("Owner " + std::to_string(1000 + row)).c_str(), 300 - row, row % 10,
                         format_money(1234567 - row * 4321));
            if (wide)
                std::fprintf(f, "   %s", "cut 2 trades 1 bonus 10.5  avg 71.25");
            std::fputc('\n', f);
        }
        if (wide)
            send_code(f, printer_profile.normal_pitch);
        std::fputc('\f', f);
    }
    std::fclose(f);
    std::string text(buf, size);
    std::free(buf);
    return print_job_bytes(text);
}

const std::string& job() {
    static const std::string j = weekly_report_job();
    return j;
}

std::map<std::string, double> g_mean_ns;

void record(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kPages);
    state.counters["pages_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kPages), benchmark::Counter::kIsRate);
}

void BM_RenderWeeklyReport(benchmark::State& state) {
    const std::string& j = job();
    std::string pdf, error;
    for (auto _ : state) {
        const reports::PrintDocument doc = reports::interpret_print_job(j);
        if (!reports::draw_pdf(doc, &pdf, &error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(pdf.data());
    }
    if (reports::interpret_print_job(j).pages.size() != kPages)
        state.SkipWithError("the job is not 12 pages");
    record(state);
}

void BM_ReadCodesOnly(benchmark::State& state) {
    const std::string& j = job();
    for (auto _ : state) {
        reports::PrintDocument doc = reports::interpret_print_job(j);
        benchmark::DoNotOptimize(doc.pages.data());
    }
    record(state);
}

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The job's printable characters, one string of UTF-8 per printed line.
std::vector<std::vector<std::string>> plain_pages() {
    std::vector<std::vector<std::string>> pages;
    for (const reports::PrintPage& p : reports::interpret_print_job(job()).pages) {
        std::vector<std::string> lines(reports::kLinesPerPage);
        for (const reports::TextRun& r : p.runs)
            for (const char c : r.text)
                ui::append_utf8(lines[r.line], ui::cp437_to_unicode(static_cast<std::uint8_t>(c)));
        pages.push_back(lines);
    }
    return pages;
}

void BM_CairoSameText(benchmark::State& state) {
    const auto pages = plain_pages();
    std::string pdf;
    for (auto _ : state) {
        pdf.clear();
        cairo_surface_t* s = cairo_pdf_surface_create_for_stream(append, &pdf, 612, 792);
        cairo_t* cr = cairo_create(s);
        cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 11);
        for (const auto& lines : pages) {
            for (std::size_t i = 0; i < lines.size(); ++i) {
                if (lines[i].empty())
                    continue;
                cairo_move_to(cr, 18, 12.0 * i + 9);
                cairo_show_text(cr, lines[i].c_str());
            }
            cairo_show_page(cr);
        }
        cairo_destroy(cr);
        cairo_surface_finish(s);
        cairo_surface_destroy(s);
        benchmark::DoNotOptimize(pdf.data());
    }
    record(state);
}

BENCHMARK(BM_RenderWeeklyReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCodesOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoSameText)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's mean time per iteration, to print the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                g_mean_ns[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto render = g_mean_ns.find("BM_RenderWeeklyReport");
    const auto floor = g_mean_ns.find("BM_CairoSameText");
    if (render != g_mean_ns.end() && floor != g_mean_ns.end() && floor->second > 0)
        std::printf("renderer / cairo floor: %.2f (12 pages: %.1f ms against %.1f ms)\n",
                    render->second / floor->second, render->second, floor->second);
    benchmark::Shutdown();
}
