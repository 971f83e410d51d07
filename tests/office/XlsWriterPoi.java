// Writes a book of the cells a list of cells names with Apache POI's HSSF (.xls, BIFF 8), its
// formulas' results computed by POI, for xls-writers.py. Compiled and run at test time:
//   java XlsWriterPoi CELLS OUT.xls
// The list, one item a line, texts as hex of UTF-8:
//   sheet <name>
//   cell <row> <col> <kind> <format> <value>    kind: n s b e k (a formatted blank) f (a formula)
import java.io.BufferedReader;
import java.io.FileOutputStream;
import java.io.InputStreamReader;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.HashMap;
import java.util.Map;
import org.apache.poi.hssf.usermodel.HSSFCell;
import org.apache.poi.hssf.usermodel.HSSFCellStyle;
import org.apache.poi.hssf.usermodel.HSSFRow;
import org.apache.poi.hssf.usermodel.HSSFSheet;
import org.apache.poi.hssf.usermodel.HSSFWorkbook;
import org.apache.poi.ss.usermodel.CellType;

public class XlsWriterPoi {
    static String text(String hex) {
        byte[] bytes = new byte[hex.length() / 2];
        for (int i = 0; i < bytes.length; ++i)
            bytes[i] = (byte) Integer.parseInt(hex.substring(2 * i, 2 * i + 2), 16);
        return new String(bytes, StandardCharsets.UTF_8);
    }

    public static void main(String[] args) throws Exception {
        HSSFWorkbook book = new HSSFWorkbook();
        Map<String, HSSFCellStyle> styles = new HashMap<>();
        HSSFSheet sheet = null;
        try (BufferedReader in = new BufferedReader(
                 new InputStreamReader(Files.newInputStream(Paths.get(args[0])), StandardCharsets.UTF_8))) {
            for (String line; (line = in.readLine()) != null;) {
                String[] f = line.split(" ", -1);
                if (f[0].equals("sheet")) {
                    sheet = book.createSheet(text(f[1]));
                    continue;
                }
                int r = Integer.parseInt(f[1]), c = Integer.parseInt(f[2]);
                String kind = f[3], code = text(f[4]), value = text(f[5]);
                HSSFRow row = sheet.getRow(r) != null ? sheet.getRow(r) : sheet.createRow(r);
                HSSFCell cell = row.createCell(c);
                HSSFCellStyle style = styles.get(code);
                if (style == null) {
                    style = book.createCellStyle();
                    style.setDataFormat(book.createDataFormat().getFormat(code));
                    styles.put(code, style);
                }
                cell.setCellStyle(style);
                switch (kind) {
                case "n": cell.setCellValue(Double.parseDouble(value)); break;
                case "s": cell.setCellValue(value); break;
                case "b": cell.setCellValue(value.equals("1")); break;
                case "e": cell.setCellErrorValue((byte) Integer.parseInt(value)); break;
                case "k": cell.setCellType(CellType.BLANK); break;
                case "f": cell.setCellFormula(value); break;
                default: throw new IllegalArgumentException(line);
                }
            }
        }
        book.getCreationHelper().createFormulaEvaluator().evaluateAll();
        try (OutputStream out = new FileOutputStream(args[1])) {
            book.write(out);
        }
    }
}
