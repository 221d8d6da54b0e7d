package org.frameloom.menu;

import java.awt.Component;
import java.awt.Graphics;
import java.awt.Image;
import java.awt.MediaTracker;
import java.awt.Toolkit;
import java.io.File;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.util.Enumeration;
import java.util.Hashtable;
import java.util.Stack;
import java.util.Vector;

import javax.media.ControllerEvent;
import javax.media.ControllerListener;
import javax.media.EndOfMediaEvent;
import javax.media.Manager;
import javax.media.Player;
import javax.tv.service.SIManager;
import javax.tv.service.selection.ServiceContextFactory;
import javax.tv.xlet.Xlet;
import javax.tv.xlet.XletContext;
import javax.tv.xlet.XletStateChangeException;

import org.bluray.net.BDLocator;
import org.bluray.system.RegisterAccess;
import org.bluray.ti.Title;
import org.bluray.ti.selection.TitleContext;
import org.davic.media.MediaLocator;
import org.dvb.event.EventManager;
import org.dvb.event.UserEvent;
import org.dvb.event.UserEventListener;
import org.dvb.event.UserEventRepository;
import org.dvb.ui.DVBAlphaComposite;
import org.dvb.ui.DVBBufferedImage;
import org.dvb.ui.DVBGraphics;
import org.dvb.ui.UnsupportedDrawingOperationException;
import org.havi.ui.HScene;
import org.havi.ui.HSceneFactory;
import org.havi.ui.event.HRcEvent;

/**
 * The disc's menu: shows "mainpage" of BDMV/JAR/res/menu.xml over its background clip, moves the
 * focus with the arrows and runs the focused button's actions on Enter. Title 2 plays all movies;
 * title 3 plays the clip in register 1983 from the mark in register 1602.
 */
public class MenuXlet implements Xlet, UserEventListener {

    static final int CLIP_REGISTER = 1983, MARK_REGISTER = 1602;
    static final int PLAY_ALL_TITLE = 2, PLAY_ONE_TITLE = 3;

    private XletContext context;
    private HScene scene;
    private MenuView view;
    private MenuModel model;
    private MenuModel.Page page;
    private MenuModel.Button focused;
    private final Stack history = new Stack();
    private final Hashtable images = new Hashtable();
    private Player background;  // guarded by this
    private String backgroundClip = "";
    private String root = ".";

    public void initXlet(XletContext ctx) throws XletStateChangeException {
        context = ctx;
        String vfs = System.getProperty("bluray.vfs.root");
        if (vfs != null && vfs.length() > 0) root = vfs;
        try {
            InputStream in = new FileInputStream(new File(root, "BDMV/JAR/res/menu.xml"));
            try {
                model = MenuModel.read(in);
            } finally {
                in.close();
            }
        } catch (Exception e) {
            throw new XletStateChangeException("menu.xml: " + e.getMessage());
        }
        scene = HSceneFactory.getInstance().getDefaultHScene();
        scene.setBackgroundMode(HScene.NO_BACKGROUND_FILL);
        view = new MenuView();
        view.setBounds(0, 0, scene.getWidth(), scene.getHeight());
        scene.add(view);
    }

    public void startXlet() throws XletStateChangeException {
        UserEventRepository keys = new UserEventRepository("menu");
        keys.addAllArrowKeys();
        keys.addKey(HRcEvent.VK_ENTER);
        EventManager.getInstance().addUserEventListener(this, keys);
        // Images are made on the Xlet's own thread: the player's toolkit refuses them on the paint thread.
        for (Enumeration p = model.pages.elements(); p.hasMoreElements();) {
            for (Enumeration b = ((MenuModel.Page) p.nextElement()).buttons.elements(); b.hasMoreElements();) {
                MenuModel.Button button = (MenuModel.Button) b.nextElement();
                load(button.normal);
                load(button.hover);
            }
        }
        scene.setVisible(true);
        scene.requestFocus();
        showPage(model.findPage("mainpage"));
    }

    public void pauseXlet() {
        scene.setVisible(false);
    }

    public void destroyXlet(boolean unconditional) throws XletStateChangeException {
        EventManager.getInstance().removeUserEventListener(this);
        stopBackground();
        if (scene != null) {
            scene.setVisible(false);
            HSceneFactory.getInstance().dispose(scene);
            scene = null;
        }
    }

    // ---- keys and actions

    public void userEventReceived(UserEvent e) {
        if (e.getType() != HRcEvent.KEY_PRESSED || focused == null) return;
        switch (e.getCode()) {
        case HRcEvent.VK_LEFT: run(focused.actions[MenuModel.ON_LEFT]); break;
        case HRcEvent.VK_RIGHT: run(focused.actions[MenuModel.ON_RIGHT]); break;
        case HRcEvent.VK_UP: run(focused.actions[MenuModel.ON_UP]); break;
        case HRcEvent.VK_DOWN: run(focused.actions[MenuModel.ON_DOWN]); break;
        case HRcEvent.VK_ENTER: run(focused.actions[MenuModel.ON_SELECT]); break;
        default: break;
        }
    }

    private void run(Vector actions) {
        for (Enumeration e = actions.elements(); e.hasMoreElements();) run((MenuModel.Action) e.nextElement());
    }

    /** An action that cannot be carried out (no clip, unknown page or button) is ignored. */
    void run(MenuModel.Action action) {
        if (action.type.equals("select")) {
            MenuModel.Button target = page.findButton(action.target);
            if (target != null) focus(target);
        } else if (action.type.equals("page")) {
            MenuModel.Page target = model.findPage(action.target);
            if (target != null && target != page) {
                history.push(page);
                showPage(target);
            }
        } else if (action.type.equals("back")) {
            if (!history.isEmpty()) showPage((MenuModel.Page) history.pop());
        } else if (action.type.equals("playall")) {
            startTitle(PLAY_ALL_TITLE);
        } else if (action.type.equals("play")) {
            int clip = clipNumber(action.infileId);
            if (clip < 0 || action.chapter < 0) return;
            // Both registers are set right before the title starts, so it never plays a stale choice.
            RegisterAccess registers = RegisterAccess.getInstance();
            registers.setGPR(CLIP_REGISTER, clip);
            registers.setGPR(MARK_REGISTER, action.chapter);
            startTitle(PLAY_ONE_TITLE);
        }
    }

    static int clipNumber(String name) {
        if (name == null || name.length() == 0) return -1;
        for (int i = 0; i < name.length(); ++i)
            if (name.charAt(i) < '0' || name.charAt(i) > '9') return -1;
        try {
            return Integer.parseInt(name);
        } catch (NumberFormatException e) {
            return -1;
        }
    }

    private void startTitle(int number) {
        try {
            TitleContext titles = (TitleContext) ServiceContextFactory.getInstance().getServiceContext(context);
            Title title = (Title) SIManager.createInstance().getService(new BDLocator("bd://" + number));
            titles.start(title, true);
        } catch (Exception e) {
            // The player refused the title; the menu stays.
        }
    }

    // ---- pages

    private void showPage(MenuModel.Page next) {
        if (next == null) return;
        page = next;
        focused = page.findButton(page.focusedId);
        if (focused == null && !page.buttons.isEmpty()) focused = (MenuModel.Button) page.buttons.elementAt(0);
        view.repaint();
        playBackground(page.background);
    }

    private void focus(MenuModel.Button button) {
        focused = button;
        view.repaint();
    }

    // The player's media calls wait for the playback engine, so they run off the menu's threads.
    private void playBackground(final String clip) {
        if (clip.equals(backgroundClip)) return;
        stopBackground();
        if (clipNumber(clip) < 0) return;
        backgroundClip = clip;
        startPlayer(clip, null);
    }

    // libbluray reports the end of media once per player: each round of the loop gets a new player,
    // which takes the place of the one that ended.
    private void startPlayer(final String clip, final Player ended) {
        new Thread("menu background") {
            public void run() {
                if (ended != null) {
                    try {
                        ended.close();
                    } catch (Exception e) {
                    }
                }
                try {
                    BDLocator locator = new BDLocator("bd://PLAYLIST:" + clip);
                    final Player player = Manager.createPlayer(new MediaLocator(locator));
                    player.addControllerListener(new ControllerListener() {
                        public void controllerUpdate(ControllerEvent event) {
                            if (event instanceof EndOfMediaEvent) restart(player, clip);
                        }
                    });
                    synchronized (MenuXlet.this) {
                        if (!clip.equals(backgroundClip)) {
                            player.close();
                            return;
                        }
                        background = player;
                    }
                    player.start();
                } catch (Exception e) {
                    // A menu without its moving background still works.
                }
            }
        }.start();
    }

    private void restart(Player player, String clip) {
        synchronized (this) {
            if (player != background || !clip.equals(backgroundClip)) return;
        }
        startPlayer(clip, player);
    }

    private void stopBackground() {
        final Player player;
        synchronized (this) {
            player = background;
            background = null;
            backgroundClip = "";
        }
        if (player == null) return;
        new Thread("menu background stop") {
            public void run() {
                try {
                    player.stop();
                    player.close();
                } catch (Exception e) {
                }
            }
        }.start();
    }

    Image image(String name) {
        return name == null ? null : (Image) images.get(name);
    }

    // Images are loaded here, on the Xlet's thread: the player's toolkit refuses them on the paint
    // thread, and its shared image fetchers now and then fail a picture. PNGs are read by the menu
    // itself into an image that draws at once; other pictures go through the toolkit.
    private void load(String name) {
        if (name == null || name.length() == 0 || images.get(name) != null) return;
        File file = new File(root, "BDMV/JAR/res/img/" + name);
        Image own = readPng(file);
        if (own != null) {
            images.put(name, own);
            return;
        }
        for (int attempt = 0; attempt < 5; ++attempt) {
            Image image = Toolkit.getDefaultToolkit().createImage(file.getPath());
            MediaTracker tracker = new MediaTracker(view);
            tracker.addImage(image, 0);
            try {
                tracker.waitForAll();
            } catch (InterruptedException e) {
                return;
            }
            if (!tracker.isErrorAny()) {
                images.put(name, image);
                return;
            }
        }
        System.err.println("menu: image " + name + " could not be loaded");
    }

    static Image readPng(File file) {
        PngReader png = null;
        try {
            InputStream in = new FileInputStream(file);
            try {
                png = PngReader.read(in);
            } finally {
                in.close();
            }
        } catch (IOException e) {
            return null;
        } catch (RuntimeException e) {
            return null;
        } catch (OutOfMemoryError e) {
            return null;
        }
        if (png == null) return null;
        DVBBufferedImage image = new DVBBufferedImage(png.width, png.height);
        image.setRGB(0, 0, png.width, png.height, png.argb, 0, png.width);
        return image;
    }

    /** Draws each button's normal image at its rectangle, the focused one in its hover image. */
    final class MenuView extends Component {
        public void paint(Graphics g) {
            if (page == null) return;
            int w = getWidth(), h = getHeight();
            // The graphics plane keeps its pixels: clear the last focus before drawing anew.
            if (g instanceof DVBGraphics) {
                DVBGraphics dvb = (DVBGraphics) g;
                try {
                    dvb.setDVBComposite(DVBAlphaComposite.getInstance(DVBAlphaComposite.CLEAR));
                    dvb.fillRect(0, 0, w, h);
                    dvb.setDVBComposite(DVBAlphaComposite.getInstance(DVBAlphaComposite.SRC_OVER));
                } catch (UnsupportedDrawingOperationException e) {
                }
            }
            for (Enumeration e = page.buttons.elements(); e.hasMoreElements();) {
                MenuModel.Button b = (MenuModel.Button) e.nextElement();
                Image picture = image(b == focused && b.hover != null ? b.hover : b.normal);
                if (picture == null) continue;
                int x = (int) Math.round(b.x * w), y = (int) Math.round(b.y * h);
                int bw = (int) Math.round(b.width * w), bh = (int) Math.round(b.height * h);
                // A picture still being scaled is drawn again when it is ready.
                if (!g.drawImage(picture, x, y, bw, bh, this)) repaint(100);
            }
        }
    }
}
