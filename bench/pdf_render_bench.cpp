// Drawing a print job as a PDF, against cairo drawing the same text without
// reading any codes. Two jobs, both of twelve pages:
//
// WeeklyReport: the weekly report of the demo league (week 4 of 1991), made
// by `fairquill-data report weekly --no-store` in a scratch folder: the
// tournament results, rosters, trades, the category rankings and the summary,
// as the program prints them under the default printer profile.
// DensePages: 12 full pages under the default profile, each the page header
// (week stamp in small print at 17 cpi, the bold title, the subscript
// association line), a bold and underlined title, underlined column heads
// and 54 rows of 80 columns, every other page a wide table at 17 cpi.
//
// Render/JOB: bytes -> pages -> PDF in memory (what every job's close does,
// without the file write).
// ReadCodes/JOB: bytes -> pages, no drawing.
// CairoFloor/JOB: the job's printable text, line by line, drawn by cairo in
// one face at one size into a PDF: the floor the renderer stands on.
// At the end the ratio of each render's mean time to its floor is printed.
#include <benchmark/benchmark.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "reports/pdf_render.h"
#include "reports/print_job.h"
#include "reports/printer_profile.h"
#include "reports/report_output.h"
#include "season/week.h"
#include "charset/cp437.h"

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

std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The demo league's weekly report job, made by the data tool.
std::string demo_weekly_report_job() {
    char dir_template[] = "/tmp/fq-pdf-bench-XXXXXX";
    if (mkdtemp(dir_template) == nullptr)
        return "";
    const std::filesystem::path dir = dir_template;
    const std::string cmd =
        "bash '" FQ_SOURCE_DIR "/data/demo/setup.sh' '" FQ_BINARY_DIR "' '" +
        (dir / "demo").string() + "' >/dev/null && cd '" + (dir / "demo").string() +
        "' && '" FQ_BINARY_DIR "/tools/fairquill-data' report weekly --no-store >/dev/null 2>&1";
    std::string job;
    if (std::system(cmd.c_str()) == 0)
        for (const auto& e : std::filesystem::directory_iterator(dir / "demo" / "print"))
            if (e.path().extension() == ".prn")
                job = read_all(e.path());
    std::filesystem::remove_all(dir);
    return job;
}

const std::string& job(int which) {
    static const std::string weekly = demo_weekly_report_job();
    static const std::string dense = weekly_report_job();
    return which == 0 ? weekly : dense;
}
const char* const kJobNames[] = {"WeeklyReport", "DensePages"};

std::map<std::string, double> g_mean_ns;

void record(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kPages);
    state.counters["pages_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kPages), benchmark::Counter::kIsRate);
}

void BM_Render(benchmark::State& state, int which) {
    const std::string& j = job(which);
    std::string pdf, error;
    for (auto _ : state) {
        const reports::PrintDocument doc = reports::interpret_print_job(j);
        if (!reports::draw_pdf(doc, &pdf, &error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(pdf.data());
    }
    if (reports::interpret_print_job(j).pages.size() != kPages)
        state.SkipWithError("the job is not 12 pages (is fairquill-data built?)");
    record(state);
}

void BM_ReadCodes(benchmark::State& state, int which) {
    const std::string& j = job(which);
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
std::vector<std::vector<std::string>> plain_pages(int which) {
    std::vector<std::vector<std::string>> pages;
    for (const reports::PrintPage& p : reports::interpret_print_job(job(which)).pages) {
        std::vector<std::string> lines(reports::kLinesPerPage);
        for (const reports::TextRun& r : p.runs)
            for (const char c : r.text)
                charset::append_utf8(lines[r.line], charset::cp437_to_unicode(static_cast<std::uint8_t>(c)));
        pages.push_back(lines);
    }
    return pages;
}

void BM_CairoFloor(benchmark::State& state, int which) {
    const auto pages = plain_pages(which);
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

// Keeps each benchmark's mean time per iteration, to print the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions the mean of them counts, else the one run.
        for (const Run& r : runs) {
            const std::string& name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "mean")
                g_mean_ns[name] = r.GetAdjustedRealTime();
            else if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                g_mean_ns[name] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    for (int which = 0; which < 2; ++which) {
        const std::string name = kJobNames[which];
        benchmark::RegisterBenchmark(("Render/" + name).c_str(), BM_Render, which)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("ReadCodes/" + name).c_str(), BM_ReadCodes, which)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("CairoFloor/" + name).c_str(), BM_CairoFloor, which)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name : kJobNames) {
        const auto render = g_mean_ns.find(std::string("Render/") + name);
        const auto floor = g_mean_ns.find(std::string("CairoFloor/") + name);
        if (render != g_mean_ns.end() && floor != g_mean_ns.end() && floor->second > 0)
            std::printf("%s: renderer / cairo floor %.2f (12 pages: %.1f ms against %.1f ms)\n",
                        name, render->second / floor->second, render->second, floor->second);
    }
    benchmark::Shutdown();
}
