// libxlsxwriter writes results.xlsx, and only the report does. Linked, it would be loaded at
// every start of a test, with libcrypto and minizip: 1.7 MiB more resident, and their
// relocations done before the window can show. These stand in for the functions the report
// calls and load the library with the first of them; without it no workbook is started, and
// the report says so.

#include <xlsxwriter.h>

#include <dlfcn.h>

namespace {

template <typename Function>
Function *real(const char *name)
{
    // By its soname, the version the program was built against; kept loaded for good.
    static void *const library = dlopen("libxlsxwriter.so.4", RTLD_NOW | RTLD_LOCAL);
    return library ? reinterpret_cast<Function *>(dlsym(library, name)) : nullptr;
}

// What a call answers when its function could not be found.
constexpr lxw_error Missing = LXW_ERROR_MEMORY_MALLOC_FAILED;

} // namespace

lxw_workbook *workbook_new_opt(const char *filename, lxw_workbook_options *options)
{
    static const auto f = real<decltype(workbook_new_opt)>("workbook_new_opt");
    return f ? f(filename, options) : nullptr;
}

lxw_worksheet *workbook_add_worksheet(lxw_workbook *workbook, const char *sheetname)
{
    static const auto f = real<decltype(workbook_add_worksheet)>("workbook_add_worksheet");
    return f ? f(workbook, sheetname) : nullptr;
}

lxw_format *workbook_add_format(lxw_workbook *workbook)
{
    static const auto f = real<decltype(workbook_add_format)>("workbook_add_format");
    return f ? f(workbook) : nullptr;
}

lxw_error workbook_close(lxw_workbook *workbook)
{
    static const auto f = real<decltype(workbook_close)>("workbook_close");
    return f ? f(workbook) : Missing;
}

lxw_error worksheet_write_number(lxw_worksheet *worksheet, lxw_row_t row, lxw_col_t col, double number,
                                 lxw_format *format)
{
    static const auto f = real<decltype(worksheet_write_number)>("worksheet_write_number");
    return f ? f(worksheet, row, col, number, format) : Missing;
}

lxw_error worksheet_write_string(lxw_worksheet *worksheet, lxw_row_t row, lxw_col_t col, const char *string,
                                 lxw_format *format)
{
    static const auto f = real<decltype(worksheet_write_string)>("worksheet_write_string");
    return f ? f(worksheet, row, col, string, format) : Missing;
}

lxw_error worksheet_write_datetime(lxw_worksheet *worksheet, lxw_row_t row, lxw_col_t col,
                                   lxw_datetime *datetime, lxw_format *format)
{
    static const auto f = real<decltype(worksheet_write_datetime)>("worksheet_write_datetime");
    return f ? f(worksheet, row, col, datetime, format) : Missing;
}

lxw_error worksheet_set_column(lxw_worksheet *worksheet, lxw_col_t first_col, lxw_col_t last_col, double width,
                               lxw_format *format)
{
    static const auto f = real<decltype(worksheet_set_column)>("worksheet_set_column");
    return f ? f(worksheet, first_col, last_col, width, format) : Missing;
}

void worksheet_freeze_panes(lxw_worksheet *worksheet, lxw_row_t row, lxw_col_t col)
{
    static const auto f = real<decltype(worksheet_freeze_panes)>("worksheet_freeze_panes");
    if (f)
        f(worksheet, row, col);
}

void format_set_align(lxw_format *format, uint8_t alignment)
{
    static const auto f = real<decltype(format_set_align)>("format_set_align");
    if (f)
        f(format, alignment);
}

void format_set_bold(lxw_format *format)
{
    static const auto f = real<decltype(format_set_bold)>("format_set_bold");
    if (f)
        f(format);
}

void format_set_num_format(lxw_format *format, const char *num_format)
{
    static const auto f = real<decltype(format_set_num_format)>("format_set_num_format");
    if (f)
        f(format, num_format);
}

void format_set_text_wrap(lxw_format *format)
{
    static const auto f = real<decltype(format_set_text_wrap)>("format_set_text_wrap");
    if (f)
        f(format);
}

char *lxw_strerror(lxw_error error_num)
{
    static const auto f = real<decltype(lxw_strerror)>("lxw_strerror");
    static char missing[] = "libxlsxwriter cannot be loaded";
    return f ? f(error_num) : missing;
}
