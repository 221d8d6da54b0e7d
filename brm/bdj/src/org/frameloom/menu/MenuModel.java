package org.frameloom.menu;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.util.Enumeration;
import java.util.Hashtable;
import java.util.Vector;

/**
 * The disc menu as BDMV/JAR/res/menu.xml describes it: pages with a background clip and buttons
 * whose two states show an image and whose five event lists hold actions. The file is the disc
 * builder's own print (elements and attributes only), so a small reader is enough; the player's
 * profile need not carry an XML parser.
 */
public final class MenuModel {

    public static final int ON_SELECT = 0, ON_LEFT = 1, ON_RIGHT = 2, ON_UP = 3, ON_DOWN = 4;
    static final String[] EVENTS = {"onSelect", "onLeft", "onRight", "onUp", "onDown"};

    public static final class Action {
        public String type = "";
        public String target = "";
        public String infileId = "";
        public int chapter;
    }

    public static final class Button {
        public String id = "";
        public double x, y, width, height;
        public String normal, hover;
        public final Vector[] actions = new Vector[EVENTS.length];

        Button() {
            for (int i = 0; i < actions.length; ++i) actions[i] = new Vector();
        }
    }

    public static final class Page {
        public String id = "";
        public String focusedId = "";
        public String background = "";
        public final Vector buttons = new Vector();

        public Button findButton(String buttonId) {
            for (Enumeration e = buttons.elements(); e.hasMoreElements();) {
                Button b = (Button) e.nextElement();
                if (b.id.equals(buttonId)) return b;
            }
            return null;
        }
    }

    public int width, height;
    public final Vector pages = new Vector();

    public Page findPage(String pageId) {
        for (Enumeration e = pages.elements(); e.hasMoreElements();) {
            Page p = (Page) e.nextElement();
            if (p.id.equals(pageId)) return p;
        }
        return null;
    }

    // ---- reading

    static final class Element {
        String name;
        final Hashtable attributes = new Hashtable();
        final Vector children = new Vector();

        String get(String key) {
            String value = (String) attributes.get(key);
            return value == null ? "" : value;
        }

        Element child(String childName) {
            for (Enumeration e = children.elements(); e.hasMoreElements();) {
                Element c = (Element) e.nextElement();
                if (c.name.equals(childName)) return c;
            }
            return null;
        }
    }

    public static MenuModel read(InputStream in) throws IOException {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        byte[] buffer = new byte[4096];
        for (int n; (n = in.read(buffer)) > 0;) bytes.write(buffer, 0, n);
        return parse(new String(bytes.toByteArray(), "UTF-8"));
    }

    public static MenuModel parse(String text) throws IOException {
        Element root = new Parser(text).document();
        if (root == null || !root.name.equals("menu")) throw new IOException("menu.xml has no menu element");
        MenuModel model = new MenuModel();
        Element display = root.child("display-settings");
        if (display != null) {
            model.width = integer(display.get("width"));
            model.height = integer(display.get("height"));
        }
        Element pages = root.child("pages");
        if (pages == null) return model;
        for (Enumeration e = pages.children.elements(); e.hasMoreElements();) {
            Element p = (Element) e.nextElement();
            if (!p.name.equals("page")) continue;
            Page page = new Page();
            page.id = p.get("id");
            page.focusedId = p.get("focused-id");
            Element background = p.child("background");
            if (background != null) page.background = background.get("infile-id");
            for (Enumeration b = p.children.elements(); b.hasMoreElements();) {
                Element be = (Element) b.nextElement();
                if (be.name.equals("button")) page.buttons.addElement(button(be));
            }
            model.pages.addElement(page);
        }
        return model;
    }

    private static Button button(Element e) {
        Button b = new Button();
        b.id = e.get("id");
        b.x = decimal(e.get("x"));
        b.y = decimal(e.get("y"));
        b.width = decimal(e.get("width"));
        b.height = decimal(e.get("height"));
        Element states = e.child("states");
        if (states != null) {
            for (Enumeration s = states.children.elements(); s.hasMoreElements();) {
                Element state = (Element) s.nextElement();
                if (state.get("name").equals("normal")) b.normal = state.get("src");
                else if (state.get("name").equals("hover")) b.hover = state.get("src");
            }
        }
        for (int i = 0; i < EVENTS.length; ++i) {
            Element list = e.child(EVENTS[i]);
            if (list == null) continue;
            for (Enumeration a = list.children.elements(); a.hasMoreElements();) {
                Element ae = (Element) a.nextElement();
                Action action = new Action();
                action.type = ae.get("type");
                action.target = ae.get("target");
                action.infileId = ae.get("infile-id");
                action.chapter = integer(ae.get("chapter"));
                b.actions[i].addElement(action);
            }
        }
        return b;
    }

    static int integer(String text) {
        try {
            return Integer.parseInt(text.trim());
        } catch (NumberFormatException e) {
            return 0;
        }
    }

    static double decimal(String text) {
        try {
            return Double.parseDouble(text.trim());
        } catch (NumberFormatException e) {
            return 0;
        }
    }

    /** Elements, attributes, comments and the five predefined entities; text content is skipped. */
    static final class Parser {
        private final String s;
        private int at;

        Parser(String text) {
            s = text;
        }

        Element document() throws IOException {
            while (true) {
                skipText();
                if (at >= s.length()) return null;
                if (s.startsWith("<?", at) || s.startsWith("<!", at)) {
                    skipSpecial();
                    continue;
                }
                return element(0);
            }
        }

        private Element element(int depth) throws IOException {
            if (depth > 64) throw new IOException("menu.xml is nested too deeply");
            expect('<');
            Element e = new Element();
            e.name = name();
            while (true) {
                skipSpace();
                if (at >= s.length()) throw new IOException("menu.xml ends inside a tag");
                char c = s.charAt(at);
                if (c == '/') {
                    ++at;
                    expect('>');
                    return e;
                }
                if (c == '>') {
                    ++at;
                    break;
                }
                String key = name();
                skipSpace();
                expect('=');
                skipSpace();
                char quote = s.charAt(at++);
                int end = s.indexOf(quote, at);
                if ((quote != '"' && quote != '\'') || end < 0) throw new IOException("bad attribute in menu.xml");
                e.attributes.put(key, unescape(s.substring(at, end)));
                at = end + 1;
            }
            while (true) {
                skipText();
                if (at >= s.length()) throw new IOException("menu.xml ends inside " + e.name);
                if (s.startsWith("</", at)) {
                    at = s.indexOf('>', at);
                    if (at < 0) throw new IOException("menu.xml ends inside a tag");
                    ++at;
                    return e;
                }
                if (s.startsWith("<!", at) || s.startsWith("<?", at)) {
                    skipSpecial();
                    continue;
                }
                e.children.addElement(element(depth + 1));
            }
        }

        private void skipSpecial() throws IOException {
            String end = s.startsWith("<!--", at) ? "-->" : ">";
            int found = s.indexOf(end, at);
            if (found < 0) throw new IOException("menu.xml ends inside a comment");
            at = found + end.length();
        }

        private void skipText() {
            while (at < s.length() && s.charAt(at) != '<') ++at;
        }

        private void skipSpace() {
            while (at < s.length() && s.charAt(at) <= ' ') ++at;
        }

        private void expect(char c) throws IOException {
            if (at >= s.length() || s.charAt(at) != c) throw new IOException("menu.xml: '" + c + "' expected");
            ++at;
        }

        private String name() throws IOException {
            int start = at;
            while (at < s.length()) {
                char c = s.charAt(at);
                if (c <= ' ' || c == '=' || c == '>' || c == '/') break;
                ++at;
            }
            if (at == start) throw new IOException("menu.xml: name expected");
            return s.substring(start, at);
        }

        private static String unescape(String text) {
            if (text.indexOf('&') < 0) return text;
            StringBuffer out = new StringBuffer();
            for (int i = 0; i < text.length(); ++i) {
                char c = text.charAt(i);
                int semi = c == '&' ? text.indexOf(';', i) : -1;
                if (semi < 0) {
                    out.append(c);
                    continue;
                }
                String entity = text.substring(i + 1, semi);
                if (entity.equals("amp")) out.append('&');
                else if (entity.equals("lt")) out.append('<');
                else if (entity.equals("gt")) out.append('>');
                else if (entity.equals("quot")) out.append('"');
                else if (entity.equals("apos")) out.append('\'');
                else if (entity.startsWith("#")) out.append(character(entity, text.substring(i, semi + 1)));
                else out.append(text.substring(i, semi + 1));
                i = semi;
            }
            return out.toString();
        }

        private static String character(String entity, String raw) {
            try {
                int code = entity.startsWith("#x") ? Integer.parseInt(entity.substring(2), 16)
                                                   : Integer.parseInt(entity.substring(1));
                return String.valueOf((char) code);
            } catch (NumberFormatException e) {
                return raw;
            }
        }
    }
}
