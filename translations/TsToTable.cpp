// Build tool: writes the finished translations of a Qt translation file as
// rows of a C++ table, for the parts of the program that link no Qt.
//   ts-to-table IN.ts OUT.inc
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <cstdio>

namespace {

QByteArray Literal(const QString& text) {
  QByteArray out = "\"";
  for (char c : text.toUtf8()) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out + '"';
}

struct Message {
  QString source;
  QString translation;
  bool finished = true;
  bool numerus = false;
};

// Reads one <message>; the reader stands on its start element.
Message ReadMessage(QXmlStreamReader& xml) {
  Message m;
  m.numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
  while (xml.readNextStartElement()) {
    if (xml.name() == QLatin1String("source")) {
      m.source = xml.readElementText();
    } else if (xml.name() == QLatin1String("translation")) {
      m.finished = xml.attributes().value(QLatin1String("type")).isEmpty();
      m.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
    } else {
      xml.skipCurrentElement();
    }
  }
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ts-to-table IN.ts OUT.inc\n");
    return 2;
  }
  QFile in(QString::fromLocal8Bit(argv[1]));
  if (!in.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "ts-to-table: cannot read %s\n", argv[1]);
    return 1;
  }
  QByteArray rows;
  QXmlStreamReader xml(&in);
  QString context;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == QLatin1String("name")) {
      context = xml.readElementText();
    } else if (xml.name() == QLatin1String("message")) {
      const Message m = ReadMessage(xml);
      if (m.finished && !m.numerus && !m.translation.isEmpty())
        rows += "{" + Literal(context) + ", " + Literal(m.source) + ", " + Literal(m.translation) + "},\n";
    }
  }
  if (xml.hasError()) {
    std::fprintf(stderr, "ts-to-table: %s: line %lld: %s\n", argv[1], static_cast<long long>(xml.lineNumber()),
                 qPrintable(xml.errorString()));
    return 1;
  }
  // An empty table would not compile as an array.
  if (rows.isEmpty()) rows = "{\"\", \"\", \"\"},\n";
  QSaveFile out(QString::fromLocal8Bit(argv[2]));
  if (!out.open(QIODevice::WriteOnly) || out.write(rows) != rows.size() || !out.commit()) {
    std::fprintf(stderr, "ts-to-table: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
