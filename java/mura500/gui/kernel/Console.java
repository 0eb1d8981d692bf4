package mura500.gui.kernel;

import java.io.FileInputStream;
import java.io.FileDescriptor;
import java.io.FileWriter;
import java.io.IOException;
import java.io.InputStream;
import java.io.PrintWriter;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.List;

/**
 * A text front end: it decodes the program's messages, shows console lines on standard
 * output and answers each prompt with a command line. Command lines come from the script
 * named by MURA_DRAV_SCRIPT (one a line; a line "# b b ..." queues those bytes as they are
 * and goes on with the next line; a line "!throw" makes the next Remove fail), else from
 * standard input. MURA_DRAV_LOG names a file
 * that receives one line per call and per decoded message.
 */
public final class Console {
    private static final int END_MARKER = 5718036;
    private static Console instance;

    private final PrintWriter log;
    private final ArrayDeque<String> script;
    private String kind = "";

    // Decoder of the program's byte stream: the fields still expected of the current message.
    private final ArrayDeque<Character> expect = new ArrayDeque<>();
    private final List<Object> fields = new ArrayList<>();
    private int code = -1;
    private int got;
    private int value;
    private int strLen = -1;
    private final StringBuilder text = new StringBuilder();
    private int scanned;
    // Bytes of a grid section's body, logged as they came.
    private final StringBuilder body = new StringBuilder();

    private Console() {
        PrintWriter w = null;
        String name = System.getenv("MURA_DRAV_LOG");
        if (name != null && !name.isEmpty()) {
            try {
                w = new PrintWriter(new FileWriter(name, StandardCharsets.ISO_8859_1, true), true);
            } catch (IOException e) {
                System.err.println("DRAV: cannot write " + name);
            }
        }
        log = w;
        ArrayDeque<String> s = null;
        String file = System.getenv("MURA_DRAV_SCRIPT");
        if (file != null && !file.isEmpty()) {
            try {
                s = new ArrayDeque<>(Files.readAllLines(Paths.get(file), StandardCharsets.ISO_8859_1));
            } catch (IOException e) {
                System.err.println("DRAV: cannot read " + file);
            }
        }
        script = s;
    }

    public static synchronized Console get() {
        if (instance == null) instance = new Console();
        return instance;
    }

    public static void start(String kind, String dir) {
        Console c = get();
        c.kind = kind;
        c.log("main " + kind + " " + dir);
    }

    public synchronized void log(String line) {
        if (log != null) log.println(line);
    }

    // One byte of the program.
    synchronized void byteFromProgram(int b) {
        if (code < 0) {
            code = b;
            fields.clear();
            switch (b) {
                case 2: expect.add('c'); break;
                case 7: expect.add('c'); break;
                case 8: expect.add('i'); expect.add('i'); break;
                case 9: expect.add('c'); break;
                case 5: expect.add('m'); break;
                default: break;
            }
            if (expect.isEmpty()) finish();
            return;
        }
        char f = expect.peek();
        boolean done = false;
        switch (f) {
            case 'c':
                fields.add(b);
                done = true;
                break;
            case 'i':
                value = (value << 8) | b;
                if (++got == 4) {
                    fields.add(value);
                    done = true;
                }
                break;
            case 's':
                if (strLen < 0) {
                    value = (value << 8) | b;
                    if (++got == 4) {
                        strLen = value;
                        got = 0;
                        value = 0;
                        if (strLen <= 0) done = true;
                    }
                } else {
                    text.append((char) b);
                    done = text.length() == strLen;
                }
                if (done) {
                    fields.add(text.toString());
                    text.setLength(0);
                    strLen = -1;
                }
                break;
            default:
                value = (value << 8) | b;
                ++scanned;
                if (code == 7) body.append(' ').append(b);
                if (scanned >= 4 && value == END_MARKER) {
                    fields.add(scanned - 4);
                    scanned = 0;
                    done = true;
                }
                break;
        }
        if (!done) return;
        got = 0;
        value = 0;
        expect.poll();
        if (fields.size() == 1 && (code == 2 || code == 7)) {
            int sub = (Integer) fields.get(0);
            if (code == 2) {
                expect.add('s');
                if (sub == 6 || sub == 7) expect.add('s');
            } else if (sub != 6) {
                expect.add('m');
            }
        }
        if (expect.isEmpty()) finish();
    }

    private void finish() {
        StringBuilder s = new StringBuilder("msg ").append(code);
        for (Object o : fields) s.append(' ').append(o);
        log(s.toString());
        if (code == 7 && body.length() > 0) {
            log("body" + body);
            body.setLength(0);
        }
        if (code == 2 && fields.size() == 2) {
            int sub = (Integer) fields.get(0);
            if (sub == 2) System.out.print(fields.get(1));
            else System.out.println(fields.get(1));
            System.out.flush();
        } else if (code == 3) {
            Bridge.queue(1);
        } else if (code == 90) {
            prompt();
        }
        code = -1;
    }

    private void prompt() {
        if (script == null) {
            Thread t = new Thread(() -> {
                String line;
                do {
                    System.out.print("DRAV> ");
                    System.out.flush();
                    line = readLine(new FileInputStream(FileDescriptor.in), System.console() != null);
                } while (line != null && line.trim().isEmpty());
                Bridge.queue(2);
                Bridge.queue(1);
                Bridge.queueString(line == null ? "stop" : line);
            }, "drav-input");
            t.setDaemon(true);
            t.start();
            return;
        }
        while (!script.isEmpty()) {
            String line = script.poll();
            if (line.equals("!throw")) {
                // The next Remove fails, as a broken front end would.
                log("throw");
                Bridge.failNext = true;
                return;
            }
            if (line.startsWith("#")) {
                for (String w : line.substring(1).trim().split("\\s+")) {
                    if (!w.isEmpty()) Bridge.queue(Integer.parseInt(w));
                }
                continue;
            }
            log("send " + line);
            Bridge.queue(2);
            Bridge.queue(1);
            Bridge.queueString(line);
            return;
        }
        log("end of script");
    }

    // One line, byte by byte, so that nothing beyond it is taken from the stream. On a
    // terminal (which the program keeps in raw mode) the typed keys are echoed here.
    private static boolean afterCr;

    private static String readLine(InputStream in, boolean echo) {
        StringBuilder s = new StringBuilder();
        try {
            for (;;) {
                int b = in.read();
                if (b < 0) return s.length() == 0 ? null : s.toString();
                boolean skip = afterCr && b == '\n';
                afterCr = b == '\r';
                if (skip) continue;
                if (b == '\n' || b == '\r') {
                    if (echo) System.out.print("\r\n");
                    return s.toString();
                }
                if (b == 8 || b == 127) {
                    if (s.length() > 0) {
                        s.setLength(s.length() - 1);
                        if (echo) System.out.print("\b \b");
                    }
                } else if (b >= 32) {
                    s.append((char) b);
                    if (echo) System.out.print((char) b);
                }
                if (echo) System.out.flush();
            }
        } catch (IOException e) {
            return null;
        }
    }
}
