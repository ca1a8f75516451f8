/*
 * Swaps known English error phrases inside a message for Chinese ones, and loads Qt's own Chinese
 * texts into the application. The first works by plain text replacement from a fixed table, so
 * phrases not listed there stay in English; the second relies on Qt's translator files.
 */
#include "mainwindow/chinese_reasons.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <array>
#include <utility>

namespace {
// English reason -> Chinese reason. Longer texts come before the shorter ones
// they contain, and a trailing full stop is taken with the text.
constexpr std::array<std::pair<const char *, const char *>, 42> Reasons{{
    // The C library's and the toolkit's file errors.
    {"No such file or directory", "文件或文件夹不存在"},
    {"Permission denied", "没有权限"},
    {"Operation not permitted", "不允许这样操作"},
    {"No space left on device", "磁盘空间不足"},
    {"Disk quota exceeded", "超出磁盘配额"},
    {"Read-only file system", "磁盘是只读的"},
    {"Is a directory", "这是一个文件夹"},
    {"Not a directory", "路径中有一部分不是文件夹"},
    {"File name too long", "文件名太长"},
    {"File too large", "文件太大"},
    {"File exists", "文件已存在"},
    {"Too many open files", "打开的文件太多"},
    {"Too many levels of symbolic links", "符号链接层数太多"},
    {"Input/output error", "读写磁盘出错"},
    {"Device or resource busy", "设备正忙"},
    {"No such device or address", "设备不存在"},
    {"Invalid argument", "参数无效"},
    {"Resource temporarily unavailable", "暂时无法访问"},
    {"Text file busy", "文件正被使用"},
    {"Unknown error", "未知错误"},
    {"Writing canceled by application", "写入已取消"},
    {"Cannot open file for writing", "无法打开文件写入"},
    // The XML reader's messages.
    {"Premature end of document", "文件不完整，在文档结束前就断了"},
    {"Encountered incorrectly encoded content", "文件含有编码错误的内容"},
    {"Extra content at end of document", "文档结束后还有多余的内容"},
    {"Invalid XML character", "含有 XML 不允许的字符"},
    {"Invalid document", "不是有效的文档"},
    {"Invalid entity value", "实体的值无效"},
    {"Start tag expected", "缺少开始标签"},
    {"Opening and ending tag mismatch", "开始标签和结束标签不匹配"},
    {"Expected character data", "这里应当是文字内容"},
    {"Invalid XML name", "XML 名称无效"},
    {"Invalid XML version string", "XML 版本号无效"},
    {"Unsupported XML version", "不支持的 XML 版本"},
    {"Invalid attribute in XML declaration", "XML 声明中的属性无效"},
    {"XML declaration not at start of document", "XML 声明不在文档开头"},
    {"Illegal namespace declaration", "命名空间声明无效"},
    {"Standalone accepts only yes or no", "standalone 只能是 yes 或 no"},
    {"Invalid processing instruction name", "处理指令名称无效"},
    {"Invalid character reference", "字符引用无效"},
    {"Reference to unparsed entity", "引用了未解析的实体"},
    {"Recursive entity detected", "实体递归引用"},
}};
} // namespace

namespace chinese_reasons {

QString translate(const QString &message) {
    QString out = message;
    // Each entry works on the result of the ones before it, which is why the table's order
    // matters. Matching is case-sensitive and replaces each occurrence: "a.png: Permission
    // denied." becomes "a.png: 没有权限". The array's size is written out, so adding an entry means
    // raising it too.
    for (const auto &[english, chinese] : Reasons) {
        const QString e = QString::fromLatin1(english);
        const QString c = QString::fromUtf8(chinese);
        // The form with the full stop goes first; the bare phrase would otherwise match and leave
        // an English full stop behind the Chinese text.
        out.replace(e + u'.', c);
        out.replace(e, c);
    }
    return out;
}

bool installToolkitTranslation(QCoreApplication &app) {
    // installTranslator() does not take ownership, so the application is made the parent and keeps
    // the translator alive while its texts are in use.
    auto *translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Without the file nothing is installed, and Qt's own texts stay as they were.
        delete translator;
        return false;
    }
    // Texts are looked up when they are asked for, so widgets that fetched theirs earlier keep the
    // old ones until they are retranslated.
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace chinese_reasons
